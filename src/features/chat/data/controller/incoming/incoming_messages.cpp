#include "features/chat/data/controller/incoming/incoming_messages.h"

#include "base/async.h"
#include "base/text.h"
#include "core/platform/kiv_chat_sounds.h"
#include "core/push/kiv_push_service.h"
#include "features/chat/data/chat_repository.h"
#include "features/chat/data/controller/rules/chat_identity.h"
#include "features/chat/data/controller/rules/message_intake.h"
#include "features/chat/data/controller/rules/server_texts.h"
#include "features/chat/domain/json_readers.h"
#include "features/chat/domain/message/message_texts.h"

#include <algorithm>
#include <optional>

namespace quorvia {
namespace {

constexpr Duration kBatchInterval = 120ms;

/// By the server's ids; the last to arrive among those that have none.
const KivMessage& newestOf(const QList<KivMessage>& messages) {
    const KivMessage* newest = &messages.last();
    for (const KivMessage& message : messages) {
        if (intValue(message.mid()) > intValue(newest->mid())) {
            newest = &message;
        }
    }
    return *newest;
}

} // namespace

void IncomingMessages::handleLiveMessage(const ImPacket& packet) {
    const KivMessage message = messageFromPacket(packet, _open.chat() ? _open.chat()->chatlinkid() : QString());
    if (packet.command == ImCommand::kGroupMessage && _list.isRetiredGroup(positiveId(message.chatlinkid()))) {
        return;
    }
    if (_writeBehind.clearedAway(message)) {
        // The server cleared it with the history; its echo still ends the wait for it.
        emit ownMessageArrived(message);
        return;
    }
    _applyRecallIds(message);
    if (isSuppressedNotification(message, _switches.flags())) {
        return;
    }
    _alert(message);
    if (message.senderUid() == _context.userId()) {
        emit ownMessageArrived(message);
    }
    if (!_open.isOpenLink(message.chatlinkid())) {
        _addToUnreadBatch(message);
        return;
    }
    if (_history.awaitsNewestPage()) {
        _open.view().earlyMessages.upsert(message);
    }
    showMessage(message);
    if (!_open.view().loaded) {
        _history.requestWhenReady(true);
    }
}

void IncomingMessages::showMessage(const KivMessage& message) {
    _open.upsert(message);
    if (message.mid() && _open.oldestMid() == *message.mid() && _open.newestMid() != *message.mid()) {
        // An own copy that the server ranks before everything shown, such as the first copy that answers a text sent
        // again: what the server holds between it and the rest is fetched, so that no older page passes over it.
        _history.pageForwardSince(*message.mid()).ignoreFailure();
    }
    _open.setViewState(ChatHistoryViewState::cacheReady);
    // The summary is the conversation's newest message, which a late echo is not.
    const std::optional<KivMessage> newest = lastRealMessage(_open.messages());
    _list.updateOrAdd(*_open.chat(), summaryChangesFor(newest.value_or(message), _context.clock().now()));
    _open.publish();
}

void IncomingMessages::_applyRecallIds(const KivMessage& message) {
    if (const QStringList ids = incomingRecallMessageIds(message.raw()); !ids.isEmpty()) {
        const Json body = message.raw().with({{"mids", Json::arrayOf(ids)}, {"chatlinkid", message.chatlinkid()}});
        _operations.applyRecall(ids, kRecalledText.toString(), _operations.operationChat(body));
    }
}

void IncomingMessages::_alert(const KivMessage& message) const {
    const std::optional<KivChat> chat = _list.findByLink(message.chatlinkid());
    if (message.senderUid().isEmpty() || message.senderUid() == _context.userId() || (chat && chatIsMuted(*chat))) {
        return;
    }
    if (_context.inBackground()) {
        KivPushService::instance().showLocalMessage(
            {.title = firstText({message.senderName(), chat ? chat->name() : QString(), "Quorvia"}),
             .body = messageSummaryText(message),
             .chatLinkId = message.chatlinkid()});
    } else {
        KivChatSounds::messageReceived();
    }
}

void IncomingMessages::_addToUnreadBatch(const KivMessage& message) {
    if (message.chatlinkid().isEmpty()) {
        return;
    }
    _unreadBatch[message.chatlinkid()].append(message);
    if (_batchTimer.isActive() || _slicing) {
        return;
    }
    if (!_lastFlushAt || _context.clock().elapsed() - *_lastFlushAt >= kBatchInterval) {
        flushUnreadBatch();
    } else {
        _batchTimer.start(kBatchInterval, [this] { _flushInSlices(); });
    }
}

void IncomingMessages::flushUnreadBatch() {
    _batchTimer.stop();
    if (_countBatched(_unreadBatch.size())) {
        _context.notify();
    }
}

void IncomingMessages::dropWaitingOf(const QString& chatlinkid) {
    _unreadBatch.remove(chatlinkid);
    _pendingCache.remove(chatlinkid);
}

Task<> IncomingMessages::_flushInSlices() {
    constexpr qsizetype kSlice = 50;
    _slicing = true;
    bool changed = false;
    // Only what is there now, so that a steady stream cannot keep the list from being shown.
    for (qsizetype left = _unreadBatch.size(); left > 0; left -= kSlice) {
        changed = _countBatched(std::min(left, kSlice)) || changed;
        if (left > kSlice) {
            co_await nextTurn();
        }
    }
    _slicing = false;
    if (!_unreadBatch.isEmpty()) {
        _batchTimer.start(kBatchInterval, [this] { _flushInSlices(); });
    }
    if (changed) {
        _context.notify();
    }
}

bool IncomingMessages::_countBatched(qsizetype conversations) {
    bool changed = false;
    for (; conversations > 0 && !_unreadBatch.isEmpty(); --conversations) {
        const auto [link, messages] = *_unreadBatch.begin();
        _unreadBatch.remove(link);
        _lastFlushAt = _context.clock().elapsed();
        changed = _count(link, messages) || changed;
    }
    if (changed && !_draining) {
        _drainCache();
    }
    return changed;
}

bool IncomingMessages::_count(const QString& link, const QList<KivMessage>& messages) {
    const std::optional<KivChat> listed = _list.findByLink(link);
    const std::optional<KivChat> chat =
        listed ? listed : provisionalChatFor(messages.last(), _context.userId(), _list.contacts(), _list.groups());
    if (!chat || _list.isRetired(*chat)) {
        return false;
    }
    // What the user wrote elsewhere is news to this window, but nothing that the user has yet to read.
    const qsizetype fromOthers = std::ranges::count_if(
        messages, [ownUid = _context.userId()](const KivMessage& message) { return message.senderUid() != ownUid; });
    const KivChat known = _list.find(*chat).value_or(*chat);
    const KivMessage& newest = newestOf(messages);
    KivChat::Changes changes = summaryChangesFor(newest, _context.clock().now());
    if (const qint64 mid = intValue(newest.mid()); mid > 0 && intValue(lastMessageIdOf(known)) > mid) {
        // Such as a late echo: the summary stays on the newest message.
        changes = {};
    }
    changes.unread = known.unread() + fromOthers;
    if (fromOthers > 0) {
        _list.forgetRead(*chat);
    }
    _list.updateOrAdd(*chat, changes);

    PendingCache& pending = _pendingCache[link];
    pending.chat = *chat;
    pending.messages += messages;
    if (!listed) {
        _home.requestBackgroundRefresh(u"incoming_chat_created"_s);
        // What the user wrote elsewhere names the peer by id alone; the directory knows the name and the picture.
        if (fromOthers < messages.size()) {
            _home.ensureDirectoryLoaded();
        }
    }
    return true;
}

Task<> IncomingMessages::_drainCache() {
    _draining = true;
    while (!_pendingCache.isEmpty()) {
        const auto [link, pending] = *_pendingCache.begin();
        _pendingCache.remove(link);
        co_await settled(_context.messageCache().cacheMessages(pending.chat, pending.messages, _context.userId(),
                                                               BatchKind::receivedOnly));
    }
    _draining = false;
}

} // namespace quorvia
