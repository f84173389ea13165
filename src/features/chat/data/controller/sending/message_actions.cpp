/*
 * Carries out what a user does to existing messages: delete, report, edit and recall. Each action
 * copies the conversation before it waits on the server and changes local state only after the
 * server call has returned, so a call that throws leaves the list as it was. Delete and edit then
 * touch the shown list only if that conversation is still open, while recall hands its result on
 * together with the conversation it began in. The right to recall is decided from local roles
 * first and from the server's group data only where those do not suffice.
 */
#include "features/chat/data/controller/sending/message_actions.h"

#include "base/async.h"
#include "base/text.h"
#include "core/diagnostics/kiv_operation_log.h"
#include "core/network/api_exception.h"
#include "features/chat/data/chat_repository.h"
#include "features/chat/data/controller/rules/chat_identity.h"
#include "features/chat/data/controller/rules/operation_bodies.h"
#include "features/chat/data/controller/rules/server_texts.h"
#include "features/chat/domain/json_readers.h"
#include "features/chat/domain/message/epoch_time.h"

#include <QSet>

#include <algorithm>
#include <exception>
#include <optional>

namespace quorvia {
namespace {

/// The recall limit's own reading of a time: a number above 10^11 counts milliseconds.
std::optional<Instant> sendTimeOf(const KivMessage& message) {
    // The limit itself still counts as seconds: 1,700,000,000 is read as seconds and
    // 1,700,000,000,000 as milliseconds. Text that is no integer is tried as an ISO time, and if
    // that fails too there is no time, which canRecall treats as within the limit.
    constexpr qint64 kLargestSeconds = 100'000'000'000;
    const QString text = firstText(
        {message.time(), firstText(message.raw(), {"sendtime", "sendTime", "createtime", "createTime", "t"})});
    if (const std::optional<qint64> number = parseInteger(text)) {
        return fromEpochNumber(*number, *number > kLargestSeconds ? EpochUnit::milliseconds : EpochUnit::seconds);
    }
    const std::optional<IsoTime> time = parseIsoTime(text);
    return time ? std::optional(time->instant) : std::nullopt;
}

// An unsent message has no server id, so its local id stands in for it in the log.
QString targetIdOf(const KivMessage& message) {
    return message.mid().value_or(message.localId());
}

} // namespace

Task<> MessageActions::deleteMessages(QList<KivMessage> messages) {
    if (!_open.chat() || messages.isEmpty()) {
        co_return;
    }
    const KivChat chat = *_open.chat();
    KivOperationLog::beginAction(
        u"message.delete"_s, u"message_batch"_s,
        {.targetId = chatlinkidOf(chat), .details = Json::object({{"count", messages.size()}})});
    QStringList mids;
    QStringList unsentIds;
    // Holds the local ids of sent and unsent messages alike, because the shown list is cleared by
    // local id, while the server and the store are asked by server id.
    QSet<QString> localIds;
    for (const KivMessage& message : messages) {
        localIds.insert(message.localId());
        if (message.mid()) {
            mids.append(*message.mid());
        } else {
            unsentIds.append(message.localId());
        }
    }
    if (!mids.isEmpty()) {
        // The server goes first: if it throws, the unsent messages of the same batch stay as well.
        // A batch of unsent messages alone makes no request.
        co_await _context.repository()->messages().deleteMessages(chat, mids,
                                                                  sourceChatlinkidForMessages(messages, chat));
        // The server has deleted them, so the delete is done: a store that refuses it takes it later, and the
        // refusal is told as any refused write.
        co_await settled(_writeBehind.changeStored(chat, mids));
    }
    // Writing the list again does not remove them when nothing is left of it.
    _writeBehind.removeUnsent(chat, unsentIds).ignoreFailure();
    // The user may have opened another conversation during the waits, and its list must not be
    // touched.
    if (_open.isOpen(chat)) {
        _open.removeWhere([&localIds](const KivMessage& message) { return localIds.contains(message.localId()); });
        _open.setEmptyViewState(ChatHistoryViewState::loadedEmpty);
        _open.publish();
    }
}

Task<> MessageActions::reportMessage(KivMessage message, QString reason) {
    reason = trim(reason);
    if (!_open.chat() || reason.isEmpty()) {
        co_return;
    }
    const KivChat chat = *_open.chat();
    // Only the length of the reason goes into the log, not its words.
    KivOperationLog::beginAction(
        u"message.report"_s, u"message"_s,
        {.targetId = targetIdOf(message), .details = Json::object({{"reasonLength", reason.size()}})});
    co_await _context.repository()->messages().reportMessage(chat, message, reason,
                                                             sourceChatlinkidForMessages({message}, chat));
}

Task<> MessageActions::editTextMessage(KivMessage message, QString text) {
    text = trim(text);
    // Empty for a message without a server id, which ends the edit below, as the server finds the
    // message by that id.
    const QString mid = message.mid().value_or(QString());
    KivOperationLog::beginAction(u"message.edit"_s, u"message"_s,
                                 {.targetId = mid, .details = Json::object({{"newLength", text.size()}})});
    if (!_open.chat() || mid.isEmpty() || text.isEmpty()) {
        co_return;
    }
    const KivChat chat = *_open.chat();
    co_await _context.repository()->messages().editTextMessage(chat, text, mid,
                                                               sourceChatlinkidForMessages({message}, chat));
    // The server has the edit by now; with another conversation open there is no shown message
    // left to change.
    if (!_open.isOpen(chat)) {
        co_return;
    }
    _open.updateWhere([&mid](const KivMessage& shown) { return shown.mid() == mid; },
                      [&text](const KivMessage& shown) { return asEdited(shown, text); });
    // A tip of this client's own after it is no message of the conversation.
    if (const std::optional<KivMessage> last = lastRealMessage(_open.messages()); last && last->mid() == mid) {
        // The preview in the list follows the last real message, so editing an older one leaves it
        // alone.
        _list.update(chat, {.lastMessage = text});
    }
    _open.publish();
}

Task<> MessageActions::recallMessage(KivMessage message) {
    // Taken before any wait: the user may have opened another one by the time the right is known.
    const std::optional<KivChat> chat = _open.chat();
    KivOperationLog::beginAction(
        u"message.recall"_s, u"message"_s,
        {.targetId = targetIdOf(message), .details = Json::object({{"chatlinkid", message.chatlinkid()}})});
    // The switches are waited for before the flag is read, so the decision does not rest on flags
    // that are still to be loaded.
    co_await _switches.load();
    if (!_switches.flags().isOpenBackMsg) {
        throw ApiException(u"后台已关闭消息撤回功能"_s);
    }
    // The time limit binds the user's own messages too, so it is tested before the question of
    // whose message it is.
    if (!canRecall(message)) {
        throw ApiException(u"已超过消息撤回时限"_s);
    }
    // For an own message the first test ends the condition, and neither the role lookup nor its
    // log entry takes place.
    if (message.senderUid() != _context.userId() &&
        !co_await resolveRecallRight(message, u"desktop_group_recall_action"_s)) {
        throw ApiException(u"没有权限撤回该消息"_s);
    }
    if (!chat || !message.mid()) {
        _banner.show(u"消息发送完成后才能撤回"_s);
        co_return;
    }
    co_await _context.repository()->messages().recallMessage(*chat, *message.mid(),
                                                             sourceChatlinkidForMessages({message}, *chat));
    // Runs only once the server has accepted the recall. It is given the conversation from the
    // start of the action, since the open one may have changed.
    co_await _operations.applyRecall({*message.mid()}, u"你撤回了一条消息"_s, chat);
}

bool MessageActions::canRecall(const KivMessage& message) const {
    const FeatureFlags& flags = _switches.flags();
    if (!flags.isOpenBackMsg || isSystemMessage(message)) {
        return false;
    }
    const std::optional<Instant> sentAt = sendTimeOf(message);
    // A limit of 0 or less means none. With a limit of 2 minutes, a message sent 1 minute 59
    // seconds ago passes and one sent exactly 2 minutes ago does not.
    return flags.recallLimitMinutes <= 0 || !sentAt ||
           _context.clock().now() - *sentAt < std::chrono::minutes(flags.recallLimitMinutes);
}

// Answers at once from what is already loaded: the user's current group role and the sender's role
// as the message states it. A no for another member's message may therefore still turn into a yes
// in resolveRecallRight.
bool MessageActions::canRecallAsCurrentUser(const KivMessage& message) const {
    return canRecall(message) && (message.senderUid() == _context.userId() ||
                                  canModerateGroupMemberMessage(_settings.currentGroupRole(),
                                                                groupRoleOf(message.raw(), GroupRole::kUnknown)));
}

Task<bool> MessageActions::resolveRecallRight(KivMessage message, QString logAction) {
    const bool initial = canRecallAsCurrentUser(message);
    const int senderRole = groupRoleOf(message.raw(), GroupRole::kUnknown);
    RecallRight right{.allowed = initial,
                      .actorRole = _settings.currentGroupRole(),
                      .senderRole = senderRole,
                      .roleSource = senderRole > 0 ? u"message"_s : u"unknown"_s};
    // The local answer is final when it is a yes or when the message is the user's own. Only
    // another's message in an open group, still within the limit, is worth asking the server
    // about.
    if (initial || message.senderUid() == _context.userId()) {
        right.reason = initial ? u"local_allow"_s : u"local_deny"_s;
    } else if (!_open.chat() || !_open.chat()->isGroup() || !canRecall(message)) {
        right.reason = u"not_eligible"_s;
    } else {
        right = co_await _resolveWithServer(message, right);
    }
    // Every branch ends here, so refusals are recorded with their reason and with the roles they
    // were based on.
    KivOperationLog::record(u"ui_state"_s, logAction,
                            {.result = right.allowed ? u"success"_s : u"blocked"_s,
                             .chatlinkid = message.chatlinkid(),
                             .targetType = u"message"_s,
                             .targetId = targetIdOf(message),
                             .details = Json::object({{"initialAllowed", initial},
                                                      {"finalAllowed", right.allowed},
                                                      {"reason", right.reason},
                                                      {"actorRole", right.actorRole},
                                                      {"senderRole", right.senderRole},
                                                      {"roleSource", right.roleSource},
                                                      {"contentType", message.contentType()},
                                                      {"isSystem", isSystemMessage(message)},
                                                      {"recalled", message.recalled()}})});
    co_return right.allowed;
}

Task<MessageActions::RecallRight> MessageActions::_resolveWithServer(KivMessage message, RecallRight right) {
    // Relies on the caller's test that a conversation is open. The copy keeps the later lookups on
    // the same group if the user moves on during a wait.
    const KivChat chat = *_open.chat();
    // A role that already allows moderating is taken as it is; any other is loaded afresh, as the
    // loaded one may be missing or out of date.
    if (!isGroupOwnerOrManager(right.actorRole)) {
        if (!co_await _settings.preload(chat, {.force = true})) {
            co_return right.because(u"actor_role_unavailable"_s);
        }
        right.actorRole = _settings.roleIn(chat);
        if (!isGroupOwnerOrManager(right.actorRole)) {
            co_return right.because(u"actor_not_manager"_s);
        }
    }
    // A role stated by the message saves the request for the member list.
    if (right.senderRole == GroupRole::kUnknown) {
        if (groupidForChat(chat).isEmpty() || message.senderUid().isEmpty()) {
            co_return right.because(u"target_unavailable"_s);
        }
        try {
            const QList<KivGroupMember> members =
                co_await _context.repository()->groups().groupMembers(groupidForChat(chat));
            // A sender who is not in the list keeps the unknown role, and the rule below decides
            // on that.
            if (const auto sender = std::ranges::find(members, message.senderUid(), &KivGroupMember::uid);
                sender != members.end()) {
                right.senderRole = sender->role;
                right.roleSource = u"group_member_list"_s;
            }
        } catch (const std::exception&) {
            // A failed lookup denies the recall with a reason instead of passing the exception on.
            co_return right.because(u"target_role_unavailable"_s);
        }
    }
    right.allowed = canModerateGroupMemberMessage(right.actorRole, right.senderRole);
    co_return right.because(right.allowed ? u"authoritative_allow"_s : u"target_not_member"_s);
}

MessageActions::RecallRight MessageActions::RecallRight::because(const QString& decidingReason) const {
    // Works on a copy, so the roles found so far travel with the reason into the log. For
    // instance, an actor without the needed role is reported as actor_not_manager along with the
    // role just loaded.
    RecallRight decided = *this;
    decided.reason = decidingReason;
    return decided;
}

} // namespace quorvia
