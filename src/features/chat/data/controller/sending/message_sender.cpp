/*
 * Keeps the local echo of an outgoing message: shown at once, marked as sending or failed, and
 * shown again last on a retry. `_addEcho` builds it from a draft, `_handOver` has it stored as
 * handed over before the write, `_retryable` and `_showAgain` serve a retry, and `_toSendAfter`
 * acts on a delivery check. The local id, which is also the `clientmsgid`, ties these steps
 * together. `_addEcho` and `_showAgain` need an open conversation, since both dereference
 * `_open.chat()`.
 */
#include "features/chat/data/controller/sending/message_sender.h"

#include "base/text.h"
#include "features/chat/data/controller/rules/chat_identity.h"
#include "features/chat/data/controller/rules/delivery_state.h"
#include "features/chat/data/controller/rules/message_intake.h"
#include "features/chat/data/controller/rules/server_texts.h"
#include "features/chat/domain/record_support.h"

#include <optional>

namespace quorvia {

KivMessage MessageSender::_addEcho(const Draft& draft) {
    const KivChat chat = *_open.chat();
    const Instant now = _context.clock().now();
    const QString clientId = _newClientMessageId(now);
    // Read before the echo is appended, so that `typedAfterMid` names the newest message that
    // stood there before this one; "0" stands for a conversation without any.
    const QString newestMid = _open.newestMid();
    _writeBehind.sendingHere(clientId);
    KivMessage echo({
        .localId = clientId,
        .chatlinkid = chatlinkidOf(chat),
        .text = draft.text,
        .senderUid = _context.userId(),
        .senderName = _context.currentUserName(),
        .contentType = draft.contentType,
        .avatar = _context.currentUserAvatar(),
        .localFilePath = draft.localFilePath,
        .time = toIsoText(now, TimeZone::local),
        .isLocal = true,
        .sending = true,
        .raw = _senderKeys()
                   .with({{"waitingForSync", true},
                          {"failed", false},
                          {"clientmsgid", clientId},
                          {"typedAfterMid", newestMid.isEmpty() ? u"0"_s : newestMid}})
                   .merge(draft.raw),
    });
    // The caller gets the failed echo back, so its `sending()` check keeps the text from going
    // out, while the user can still retry it.
    if (_uses.history.blocksSend()) {
        echo = asFailed(echo, kHistoryLoadingText.toString());
        _banner.set(kHistoryLoadingText.toString());
    }
    _open.append(echo);
    _list.updateOrAdd(chat, {.lastMessage = draft.summary, .time = sortTimeText(now), .unread = 0});
    return echo;
}

std::optional<KivMessage> MessageSender::_retryable(const KivMessage& message) {
    std::optional<KivMessage> shown = _open.findLocal(message.localId());
    // Works from the shown copy and not from the argument, which may be older than a time-out, a
    // confirmation or an earlier retry.
    if (!shown || !messageSendFailed(*shown) || shown->senderUid() != _context.userId() ||
        !_open.isOpenLink(shown->chatlinkid())) {
        return std::nullopt;
    }
    // One that may have reached the server waits for the page that tells, which comes after the first.
    if (_uses.history.blocksSend() && !mayHaveReachedServer(*shown)) {
        _banner.show(kHistoryLoadingText.toString());
        return std::nullopt;
    }
    return shown;
}

KivMessage MessageSender::_showAgain(const KivMessage& retried) {
    const Instant now = _context.clock().now();
    const KivMessage again = retried.copyWith(retried.raw(), {.time = toIsoText(now, TimeZone::local)});
    _writeBehind.sendingHere(clientMessageIdOf(again.raw()));
    // Must come before the append, as the new copy carries the same local id and would be removed
    // too. A copy that already has a server id stays.
    _open.removeWhere([&again](const KivMessage& shown) { return !shown.mid() && shown.localId() == again.localId(); });
    _open.append(again);
    KivChat::Changes summary = summaryChangesFor(again, now);
    summary.unread = 0;
    _list.updateOrAdd(*_open.chat(), summary);
    return again;
}

void MessageSender::_handOver(const QString& localId) {
    _open.updateUnconfirmed(localId, asHandedOver);
    _open.cacheMessages();
    _open.flushCache();
}

std::optional<KivMessage> MessageSender::_toSendAfter(DeliveryCheck::Answer answer, const KivChat& chat,
                                                      const QString& localId) {
    // The user may have switched conversations during the check, and `_open` then holds other
    // messages, so the chat is compared before the lookup.
    const std::optional<KivMessage> shown = _open.isOpen(chat) ? _open.findLocal(localId) : std::nullopt;
    // Left meanwhile, the message is failed again and stored so.
    if (!shown || shown->mid() || !shown->sending()) {
        return std::nullopt;
    }
    if (answer == DeliveryCheck::Answer::notHeld) {
        return shown;
    }
    _open.updateUnconfirmed(localId,
                            [](const KivMessage& message) { return asFailed(message, kTimedOutText.toString()); });
    _open.publish();
    return std::nullopt;
}

void MessageSender::_keepFailed(const KivChat& chat, const KivMessage& failed, int clears) {
    // A count that has moved, say from 2 on leaving to 3 now, means that the history was cleared
    // in between, and the message must not come back. Otherwise a closed conversation gets it
    // through `_writeBehind`, and an open one only if it is not shown there already.
    if (_writeBehind.clearsOf(chat) != clears) {
        return;
    }
    if (!_open.isOpen(chat)) {
        _writeBehind.keepOwn(chat, failed);
    } else if (!_open.findLocal(failed.localId())) {
        _open.append(failed);
        _open.publish();
    }
}

Json MessageSender::_senderKeys() const {
    Json keys = Json::object();
    const auto setAll = [&keys](AliasKeys names, const QString& value) {
        for (const Key name : names) {
            setIfGiven(keys, name, unlessEmpty(value));
        }
    };
    setAll({"uid", "fromuid", "senduid"}, _context.userId());
    setAll({"nick", "fromnick", "srcnick", "sendnick"}, _context.currentUserName());
    setAll({"avatar", "fromavatar", "sendavatar"}, _context.currentUserAvatar().value_or(QString()));
    if (const int role = _uses.settings.currentGroupRole(); role > 0) {
        keys.set("grouprole", role).set("groupRole", role);
        setAll({"label"}, groupRoleLabelOf(Json::object({{"grouprole", role}})));
    }
    return keys;
}

QString MessageSender::_newClientMessageId(Instant time) const {
    // The random part is in hexadecimal: 255 at tick count 1000 gives `local-qvw-1000-ff`. It
    // keeps ids made in the same tick from colliding in all but rare cases.
    return u"local-qvw-%1-%2"_s.arg(time.time_since_epoch().count()).arg(_context.random().below(0x7fffffff), 0, 16);
}

} // namespace quorvia
