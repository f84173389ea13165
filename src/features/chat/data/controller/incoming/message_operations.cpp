/*
 * Applies deletes, recalls, edits, read receipts and the end of a friendship to the store, the
 * open conversation and the list. An operation body is sorted by its `oper`, a sync record by its
 * type; deletes, recalls and edits then look up their conversation and meet in `_apply`, which
 * starts the store write and changes the visible messages without waiting for it. Store failures
 * are logged rather than thrown, so callers can drop the returned tasks. `_apply` leaves the list
 * alone, so recalls and edits correct its summary themselves.
 */
#include "features/chat/data/controller/incoming/message_operations.h"

#include "base/text.h"
#include "core/diagnostics/kiv_operation_log.h"
#include "features/chat/data/chat_repository.h"
#include "features/chat/data/controller/rules/chat_identity.h"
#include "features/chat/data/controller/rules/operation_bodies.h"
#include "features/chat/data/controller/rules/server_texts.h"
#include "features/chat/domain/json_readers.h"
#include "features/chat/domain/message/message_texts.h"

#include <algorithm>
#include <exception>
#include <optional>

namespace quorvia {
namespace {

constexpr qint64 kMessageRecords = 2;
constexpr qint64 kSyncedDelete = 4;
constexpr qint64 kSyncedClear = 5;

// The first field that is not null wins. `data` itself comes last, so that records wrapped in it
// are found before it is taken for the record. A lone object counts as a list of one.
Json::Array syncRecordsOf(const Json& body) {
    static constexpr AliasKeys kRecordKeys = {"syndata", "synData", "records"};
    const Json data = operationMap(body["data"]);
    for (const Json& records : {body.firstOf(kRecordKeys), data.firstOf(kRecordKeys), body["data"]}) {
        if (!records.isNull()) {
            return records.isObject() ? Json::Array{records} : records.items();
        }
    }
    return {};
}

/// Not a member, so that a failure is logged after the session has ended too.
Task<> loggingFailure(Task<> write, QString action, QString chatlinkid, Json details) {
    // Awaited inside the try block, since a failed task throws where it is awaited. The parameters
    // are held by value because the coroutine may still be waiting when the caller's own strings
    // are gone.
    try {
        co_await write;
    } catch (const std::exception& failure) {
        KivOperationLog::record(
            u"chat"_s, action,
            {.result = u"error"_s, .message = errorText(failure), .chatlinkid = chatlinkid, .details = details});
    }
}

} // namespace

void MessageOperations::handleOperation(const Json& body) {
    const qint64 oper = intValue(body["oper"]);
    if (oper == MessageOper::kFriendDeleted || oper == MessageOper::kDeletedByFriend) {
        _endFriendRelation(body);
    } else if (oper == MessageOper::kRead) {
        _applyReadReceipt(body);
    } else if (const QStringList ids = operationMessageIds(body); ids.isEmpty()) {
        return;
    } else if (oper == MessageOper::kDeleteForUser || oper == MessageOper::kDelete) {
        _apply(operationChat(body), ids, {}, u"delete_cache_failed"_s);
    } else if (oper == MessageOper::kRecall) {
        _applyRecallPacket(body, ids);
    } else if (oper == MessageOper::kEdit) {
        applyEdit(body, false);
    }
}

void MessageOperations::handleSyncRecords(const Json& body) {
    for (const Json& record : syncRecordsOf(body)) {
        const Json data = operationMap(record.firstOf({"bizdata", "bizData", "data"}));
        if (firstInt(record, {"biztype", "bizType"}) != kMessageRecords || data.size() == 0) {
            continue;
        }
        const QString chatId = firstText(data, {"chatlinkid", "chatLinkId", "chatid", "chatId", "linkid", "linkId"});
        const qint64 type = firstInt(record, {"syntype", "synType"});
        // When the id of a delete names no known conversation, `_chatFor` can still find the open
        // one by the message ids. A clear has no messages to go by, so the id alone settles it.
        if (const QStringList ids = operationMessageIds(data, true); type == kSyncedDelete && !ids.isEmpty()) {
            _apply(_chatFor(chatId, ids), ids,
                   recallTombstone(kRecalledText.toString(), _switches.flags().isOpenBackMsgNotify),
                   u"sync_delete_cache_failed"_s);
        } else if (const std::optional<KivChat> chat = _chatForChatlinkid(chatId); type == kSyncedClear && chat) {
            loggingFailure(_open.clearReceivedHistory(*chat), u"sync_clear_cache_failed"_s, chatlinkidOf(*chat), {});
            _context.notify();
        }
    }
}

// Merges even though the router has flattened its bodies, because IncomingMessages passes a raw
// message body. With only a `groupid` of 7, the id becomes `groupLinkId("7")`; the message ids are
// the last resort.
std::optional<KivChat> MessageOperations::operationChat(const Json& body) const {
    const Json merged = mergedOperationBody(body);
    const QString groupid = firstText(merged, {"g", "groupid", "groupId"});
    const QString id =
        firstText(merged, {"chatlinkid", "chatLinkId", "chatLinkID", "chatid", "chatId", "sessionid", "sessionId"},
                  groupid.isEmpty() ? QString() : groupLinkId(groupid));
    return _chatFor(id, operationMessageIds(merged, true));
}

Task<> MessageOperations::applyRecall(const QStringList& ids, const QString& notice,
                                      const std::optional<KivChat>& chat) {
    const std::optional<KivChat> target = chat ? chat : _open.chat();
    // Has to be asked before `_apply`, which replaces the visible messages that the answer is read
    // from.
    const bool recallsLast = target && _isLastMessage(*target, ids);
    const bool noticesShown = _switches.flags().isOpenBackMsgNotify;
    Task<> recorded = _apply(target, ids, recallTombstone(notice, noticesShown), u"recall_cache_failed"_s);
    if (recallsLast) {
        // The summary says what the chat shows in its place, and never the withdrawn text.
        const bool open = _open.isOpenLink(chatlinkidOf(*target));
        // Read after `_apply`, so this is the last message as the recall left it. With notices off
        // and the chat not open, there is no replacement text at hand and the summary becomes
        // empty.
        const std::optional<KivMessage> last = open ? lastRealMessage(_open.messages()) : std::nullopt;
        const QString summary = noticesShown ? notice : last ? messageSummaryText(*last) : QString();
        _list.update(*target, {.lastMessage = summary});
        _context.notify();
    }
    return recorded;
}

void MessageOperations::applyEdit(const Json& body, bool isGroup) {
    const QString mid = firstText(body, {"mid", "msgid", "bizdata"});
    const QString link = operationChatlinkid(body, isGroup);
    const std::optional<KivChat> entry = _list.findByLink(link);
    const std::optional<KivChat> chat = _open.isOpenLink(link) ? _open.chat() : entry;
    if (mid.isEmpty() || !chat) {
        return;
    }
    const QString text = firstText(body, {"c", "text", "content"});
    // An edit of an older message must not touch the summary: when the last id is 42, an edit of
    // 42 replaces the text, while an edit of 41 changes only the stored and visible message.
    if (entry && lastMessageIdOf(*entry) == mid) {
        _list.update(*entry, {.lastMessage = text});
    }
    _apply(chat, {mid}, {.operation = MessageOperation::edit, .content = text}, u"edit_cache_failed"_s);
    _context.notify();
}

bool MessageOperations::_isLastMessage(const KivChat& chat, const QStringList& ids) const {
    // A tip of this client's own after it is no message of the conversation.
    if (const std::optional<KivMessage> last =
            _open.isOpenLink(chatlinkidOf(chat)) ? lastRealMessage(_open.messages()) : std::nullopt) {
        return OperationTargets(ids)(*last);
    }
    // Reached for a conversation that is not open, and for an open one that shows no real message;
    // the last id in the list decides then.
    const std::optional<KivChat> entry = _list.find(chat);
    return entry && ids.contains(lastMessageIdOf(*entry));
}

std::optional<KivChat> MessageOperations::_chatForChatlinkid(const QString& id) const {
    // An empty id stands for the open conversation, so the result is empty when none is open.
    if (id.isEmpty() || _open.isOpenLink(id)) {
        return _open.chat();
    }
    if (std::optional<KivChat> entry = _list.findByLink(id)) {
        return entry;
    }
    const auto found = std::ranges::find_if(_list.chats(), [&id](const KivChat& chat) {
        return chat.serverChatlinkid() == id || firstText(chat.raw(), {"chatlinkid", "chatLinkId", "chatid", "chatId",
                                                                       "chatlinkmetaid", "chatLinkMetaId", "id"}) == id;
    });
    return found == _list.chats().end() ? std::nullopt : std::optional(*found);
}

std::optional<KivChat> MessageOperations::_chatFor(const QString& id, const QStringList& messageIds) const {
    if (std::optional<KivChat> named = _chatForChatlinkid(id)) {
        return named;
    }
    // The id named nothing known, so the messages decide: one visible match is enough to take the
    // open conversation. Other conversations are not searched.
    return std::ranges::any_of(_open.messages(), OperationTargets(messageIds)) ? _open.chat() : std::nullopt;
}

Task<> MessageOperations::_apply(const std::optional<KivChat>& chat, const QStringList& ids,
                                 const MessageTombstone& tombstone, const QString& failureAction) {
    if (!chat) {
        return Task<>::ready();
    }
    // Started whether or not the conversation is open. The ids go into the log details, so that a
    // failed write can be traced to its messages.
    const Task<> recorded = loggingFailure(_writeBehind.changeStored(*chat, ids, tombstone), failureAction,
                                           chatlinkidOf(*chat), Json::object({{"mids", Json::arrayOf(ids)}}));
    if (_open.isOpenLink(chatlinkidOf(*chat))) {
        // Messages that arrived while the newest page was awaited are kept here too; without the
        // same change, a deleted one could come back from this copy.
        MessageList& early = _open.view().earlyMessages;
        early = MessageList(withOperation(early.items(), ids, tombstone));
        _open.setMessages(withOperation(_open.messages(), ids, tombstone));
        // Until the history has loaded, an empty list says nothing about the conversation, so it
        // must not be shown as empty.
        if (_open.view().loaded) {
            _open.setEmptyViewState(ChatHistoryViewState::loadedEmpty);
        }
        _open.publish();
    }
    return recorded;
}

void MessageOperations::_applyRecallPacket(const Json& body, const QStringList& ids) {
    applyRecall(ids, firstText(body, {"c"}, kRecalledText.toString()), operationChat(body));
    const bool isGroup = !firstText(body, {"g", "groupid", "groupId"}).isEmpty();
    // Records that the packet came in, not how the store write ended; a failure there gets its own
    // entry. The matches are counted after the recall was applied.
    KivOperationLog::record(
        u"chat"_s, u"recall_packet_received"_s,
        {.result = u"success"_s,
         .chatlinkid = operationChatlinkid(body, isGroup),
         .details =
             Json::object({{"messageIds", Json::arrayOf(ids)},
                           {"visibleMatches", std::ranges::count_if(_open.messages(), OperationTargets(ids))}})});
}

void MessageOperations::_applyReadReceipt(const Json& body) {
    if (!_open.isOpenLink(firstText(body, {"chatlinkid", "chatLinkId", "chatid", "g"}))) {
        return;
    }
    // Without a `mid`, or after a failed send, there is no confirmed copy that the peer could have
    // read. Messages already marked are left out, so a repeated receipt finds nothing to change
    // and publishes nothing.
    const auto isOwnUnread = [ownUid = _context.userId()](const KivMessage& message) {
        return message.senderUid() == ownUid && message.mid() && !messageSendFailed(message) &&
               firstInt(message.raw(), {"readflag", "readFlag", "isReaded"}) != 1;
    };
    const auto asRead = [](const KivMessage& message) {
        return message.copyWith(message.raw().with({{"readflag", 1}, {"readFlag", 1}, {"isReaded", true}}));
    };
    if (_open.updateWhere(isOwnUnread, asRead)) {
        _open.publish();
    }
}

void MessageOperations::_endFriendRelation(const Json& body) {
    const QString link = firstText(body, {"chatlinkid", "chatLinkId", "chatid"});
    _list.removeChats([&link](const KivChat& chat) { return sameChatlinkid(chat.chatlinkid(), link); });
    _banner.show(u"好友关系已失效"_s);
    _home.requestBackgroundRefresh(u"friend_relation_deleted"_s);
}

} // namespace quorvia
