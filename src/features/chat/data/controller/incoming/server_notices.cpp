/*
 * Handles four kinds of server push: an error or a tip about a failed action, a mute change in a
 * group, and an account event. Errors and tips first check for an expired session, which goes to
 * the banner as an exception and ends the handling. Otherwise the text goes to the banner, and a
 * refusal is matched to the newest message of the open chat that still waits, which is then marked
 * as failed or removed. Mute changes go to the group settings and the send policy, and account
 * events to the home loader. The private helpers that dereference the open chat rely on their
 * callers having checked that there is one.
 */
#include "features/chat/data/controller/incoming/server_notices.h"

#include "base/text.h"
#include "core/diagnostics/kiv_operation_log.h"
#include "core/network/api_errors.h"
#include "core/network/api_exception.h"
#include "features/chat/data/controller/rules/chat_identity.h"
#include "features/chat/data/controller/rules/delivery_state.h"
#include "features/chat/data/controller/rules/message_intake.h"
#include "features/chat/data/controller/rules/server_texts.h"
#include "features/chat/domain/json_readers.h"

#include <algorithm>
#include <optional>
#include <ranges>

namespace quorvia {
namespace {

constexpr qint64 kNotFriends = 20003;
constexpr qint64 kMessageRefused = 20004;
constexpr qint64 kTipSessionExpired = 1;
constexpr qint64 kFriendRequested = 30;
constexpr qint64 kFirstHomeChange = 31;
// Both ends count, so the codes 31, 32 and 33 all take the same path in `handleUserEvent`.
constexpr qint64 kLastHomeChange = 33;

constexpr AliasKeys kTextKeys = {"msg", "message", "c"};

} // namespace

// The text is localized before it is classified, so the checks below see the same wording as the
// user. With no chat open, only the banner changes.
void ServerNotices::handleError(const Json& body) {
    const QString text = localizedApiMessage(firstText(body, kTextKeys, u"消息发送失败"_s));
    if (isAuthExpiredMessage(text)) {
        _reportExpiry(text);
        return;
    }
    _banner.set(text);
    if (_open.chat()) {
        const qint64 code = intValue(body["code"]);
        // A group's policy rejection keeps the message in the list as failed, while a refusal by
        // the recipient removes it. The policy check comes first, so a text that matches it is
        // kept even when the code is 20004.
        if (isGroupSendPolicyRejection(text)) {
            _failLatestPending(text);
        } else if (code == kMessageRefused || isPeerRecipientRejection(text)) {
            _discardLatestPending(text);
        }
        // Code 20003 in a private chat takes back the banner set above, because the tip in the
        // conversation replaces it. In a group the same code falls to the next branch and is
        // judged by its text alone.
        if (code == kNotFriends && !_open.chat()->isGroup()) {
            _banner.clear();
            _appendFriendReapplyTip(body);
        } else if (!isTransientFriendRelationTip(text) && !isGroupSendPolicyRejection(text)) {
            _appendSystemTip(body, text);
        }
    }
    _context.notify();
}

// Unlike `handleError`, this classifies the text as the server sent it and localizes it for the
// banner only. Code 1 means expiry whatever the text says.
void ServerNotices::handleTip(const Json& body) {
    const QString text = firstText(body, kTextKeys, u"操作未完成，请稍后重试"_s);
    const qint64 code = intValue(body["code"]);
    if (code == kTipSessionExpired || isAuthExpiredMessage(text)) {
        _reportExpiry(text);
        return;
    }
    _banner.set(localizedApiMessage(text));
    const KivChat chat = _open.chat().value_or(KivChat());
    if (_open.chat() && isKnownSendRejectionTip(text)) {
        _discardLatestPending(text);
        if (isGroupRateLimitTip(text)) {
            _policy.applyRateLimitTip(chat, text);
        }
    }
    KivOperationLog::record(u"im"_s, u"message_tip"_s,
                            {.result = u"rejected"_s,
                             .message = text,
                             .targetType = chatTargetType(chat),
                             .targetId = chatlinkidOf(chat),
                             .details = Json::object({{"code", code}, {"level", body["level"]}})});
    _context.notify();
}

// A body that names no group is taken to mean the open one, and a body that names no target means
// the whole group. A target other than the signed-in user changes no setting here.
void ServerNotices::handleMute(const Json& body) {
    const QString openGroup = _open.chat() ? groupidForChat(*_open.chat()) : QString();
    const QString groupid = positiveId(firstText(body, {"groupid", "groupId", "g"}, openGroup));
    const QString target = positiveId(firstText(body, {"touid", "toUid", "targetUid"}));
    const qint64 state = intValue(body["openforbidden"]);
    // Any other value of the state announces nothing, yet the policy of the open group is still
    // refreshed below.
    if (!groupid.isEmpty() && (state == GroupSwitch::kOn || state == GroupSwitch::kOff)) {
        if (target.isEmpty()) {
            _settings.announceAllMuted(groupid, state == GroupSwitch::kOn);
        } else if (target == positiveId(_context.userId())) {
            _settings.announceSelfMuted(groupid, state == GroupSwitch::kOn);
        }
    }
    if (_open.isOpenGroup(groupid)) {
        // Lifting a mute clears the banner only while it shows a group rejection, so an unrelated
        // message stays visible.
        if (state == GroupSwitch::kOff && isGroupSendPolicyRejection(_banner.text().value_or(QString()))) {
            _banner.clear();
        }
        _policy.refresh(*_open.chat());
    }
    _context.notify();
}

// Codes 31 to 33 drop the business home and stop there, with no background refresh. Code 30 counts
// the request, notifies, and then goes on to the refresh, which every other code reaches directly.
void ServerNotices::handleUserEvent(const Json& body) {
    const qint64 code = intValue(body["code"]);
    if (code >= kFirstHomeChange && code <= kLastHomeChange) {
        _home.invalidateBusinessHome();
        return;
    }
    if (code == kFriendRequested) {
        _home.countFriendRequest();
        _context.notify();
    }
    _home.requestBackgroundRefresh(u"friend_system_sync"_s);
}

// Searches from the end of the list, where `append` puts new messages. The answer is a copy, so it
// stays usable after the caller changes the list.
std::optional<KivMessage> ServerNotices::_latestPending() const {
    for (const KivMessage& message : _open.messages() | std::views::reverse) {
        if (message.senderUid() == _context.userId() && _open.isOpenLink(message.chatlinkid()) &&
            isPendingMessage(message)) {
            return message;
        }
    }
    return std::nullopt;
}

// The message stays in the list with the refusal as its failure text. When nothing waits, neither
// the list nor the cache is touched.
void ServerNotices::_failLatestPending(const QString& text) {
    if (const std::optional<KivMessage> refused = _latestPending()) {
        _open.updateUnconfirmed(refused->localId(),
                                [&text](const KivMessage& message) { return asNotOnServer(asFailed(message, text)); });
        _open.cacheMessages();
    }
}

void ServerNotices::_discardLatestPending(const QString& text) {
    const std::optional<KivMessage> refused = _latestPending();
    if (!refused) {
        return;
    }
    _texts.forget(refused->localId());
    // Compares whole messages, so the copy must still equal the entry in the list. Nothing may
    // change that entry between the lookup and this call.
    _open.removeWhere([&refused](const KivMessage& message) { return message == *refused; });
    _open.cacheMessages();
    // The refused text never reached anyone, so the summary goes back to what did.
    const std::optional<KivMessage> last = lastRealMessage(_open.messages());
    // Runs after the removal, since `lastRealMessage` would otherwise still see the refused
    // message. When no real message is left, the summary's text is emptied.
    _list.update(*_open.chat(),
                 last ? summaryChangesFor(*last, _context.clock().now()) : KivChat::Changes{.lastMessage = QString()});
    KivOperationLog::record(u"chat"_s, u"pending_message_rejected"_s,
                            {.result = u"rejected"_s,
                             .message = text,
                             .targetType = chatTargetType(*_open.chat()),
                             .targetId = chatlinkidOf(*_open.chat()),
                             .details = Json::object({{"localId", refused->localId()}})});
}

void ServerNotices::_appendSystemTip(const Json& body, const QString& text) {
    const KivMessage tip =
        localSystemTip(body.with({{kLocalTipKey, true}}), text, chatlinkidOf(*_open.chat()), _context.clock().now());
    // The tip takes its conversation from what `localSystemTip` built, so one that belongs to
    // another conversation is dropped instead of showing up in the open one.
    if (tip.chatlinkid().isEmpty() || _open.isOpenLink(tip.chatlinkid())) {
        _open.append(tip);
        _open.cacheMessages();
    }
}

// Adds the invitation at most once: a repeated 20003 finds the earlier tip in the list and leaves
// it alone.
void ServerNotices::_appendFriendReapplyTip(const Json& body) {
    if (std::ranges::any_of(_open.messages(), isFriendReapplySystemMessage)) {
        return;
    }
    const Instant now = _context.clock().now();
    const QString link = chatlinkidOf(*_open.chat());
    const KivMessage tip =
        localSystemTip(body.with({{"kivFriendReapply", true}}), u"你还不是他(她)好友 发送好友验证"_s, link, now);
    // Rebuilt with a local id of its own and the open chat's link, while the text, time and raw
    // body come from the tip. The link and the current time in the id keep it apart from tips in
    // other chats or made at another time.
    _open.append(
        KivMessage({.localId = u"friend-reapply-%1-%2"_s.arg(link, QString::number(now.time_since_epoch().count())),
                    .chatlinkid = link,
                    .text = tip.text(),
                    .time = tip.time(),
                    .raw = tip.raw()}));
}

void ServerNotices::_reportExpiry(const QString& text) {
    _banner.report(AuthExpiredException(localizedApiMessage(text)));
    _context.notify();
}

} // namespace quorvia
