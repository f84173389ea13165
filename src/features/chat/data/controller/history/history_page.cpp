/*
 * Turns the server's answer to a history request into one uniform page, whichever field spellings
 * and row order it came with. Rows end up oldest first, and operations become tombstones that name
 * the messages they change. It keeps no state: the page is built in one pass, and can then be
 * matched against a conversation by its key.
 */
#include "features/chat/data/controller/history/history_page.h"

#include "features/chat/data/controller/rules/chat_identity.h"
#include "features/chat/data/controller/rules/operation_bodies.h"
#include "features/chat/data/controller/rules/server_texts.h"
#include "features/chat/domain/json_readers.h"

#include <algorithm>
#include <optional>

namespace quorvia {
namespace {

// A page with fewer rows counts as the last one, so this must not exceed what the server sends for
// a full page.
constexpr qsizetype kServerPageSize = 20;
constexpr AliasKeys kChatKeys = {"chatlinkid", "chatLinkId", "chatid",    "chatId",
                                 "linkid",     "linkId",     "sessionid", "sessionId"};
constexpr AliasKeys kLastPageKeys = {"lastPage", "lastpage", "isLastPage", "hasNoMore", "nomore"};

// None for an operation that does not concern this user or has an unknown code; the caller skips
// it.
std::optional<MessageTombstone> tombstoneOf(const Json& operation, const QString& ownUid, const FeatureFlags& flags) {
    const QString content = firstText(operation, {"content", "c"});
    switch (intValue(operation["oper"])) {
    case MessageOper::kDeleteForUser:
        // A delete for one user counts only when it names the own uid; for anyone else the message
        // stays.
        return firstText(operation, {"scopeUid", "scope_uid"}) == ownUid ? std::optional(MessageTombstone())
                                                                         : std::nullopt;
    case MessageOper::kDelete:
        return MessageTombstone();
    case MessageOper::kRecall:
        // A recall without a text of its own shows the standard one.
        return recallTombstone(content.isEmpty() ? kRecalledText.toString() : content, flags.isOpenBackMsgNotify);
    case MessageOper::kEdit:
        return MessageTombstone{.operation = MessageOperation::edit, .content = content};
    default:
        return std::nullopt;
    }
}

} // namespace

HistoryPage HistoryPage::fromPacket(const ImPacket& packet, const QString& ownUid, const FeatureFlags& flags) {
    const Json& body = packet.body;
    HistoryPage page{
        .rows = listFrom(body["data"].isNull() ? body : body["data"]),
        .forward = body.contains("forward") ? std::optional(boolValue(body["forward"])) : std::nullopt,
        .cacheEpoch = firstText(body, {"cacheEpoch", "cacheepoch"}),
        .revision = firstText(body, {"revision", "serverRevision"}),
        .serverLastMid = firstText(body, {"serverLastMid", "serverlastmid"}),
        .resyncRequired = boolValue(body["resyncRequired"]),
        .nextAfterMid = firstText(body, {"nextAfterMid", "nextaftermid"}),
    };
    // The answer's own key comes first, then that of its first row. An empty page without a key
    // leaves it empty.
    page.chatKey = firstText(body, kChatKeys, page.rows.empty() ? QString() : firstText(page.rows.front(), kChatKeys));
    // Either a flag or a short page is enough: 19 rows end the history even when no flag says so,
    // while 20 need a flag.
    page.isLastPage = firstBool(body, kLastPageKeys) || firstBool(body["data"], kLastPageKeys) ||
                      std::ssize(page.rows) < kServerPageSize;
    if (page.forward.value_or(false)) {
        page.hasMoreNewer = boolValue(body["hasMore"]);
    } else {
        // Pages that are not marked forward come newest first: 30, 29, 28 becomes 28, 29, 30.
        // Forward pages are in order already, and only they can report newer messages to come.
        std::ranges::reverse(page.rows);
    }
    for (const Json& operation : listFrom(body["operations"])) {
        const QStringList ids = operationMessageIds(operation);
        if (std::optional<MessageTombstone> tombstone = tombstoneOf(operation, ownUid, flags);
            tombstone && !ids.isEmpty()) {
            // An operation without a revision of its own takes the page's, and one without message
            // ids is dropped, as it has nothing to apply to.
            tombstone->revision = firstText(operation, {"revision"}, page.revision);
            page.operations.append({ids, *tombstone});
        }
    }
    return page;
}

bool HistoryPage::belongsTo(const KivChat& chat) const {
    // A group's page may also carry the link id made from its group id, which is compared exactly.
    return sameChatlinkid(chatKey, historyChatKey(chat)) || (chat.groupid() && chatKey == groupLinkId(*chat.groupid()));
}

} // namespace quorvia
