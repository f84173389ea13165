/*
 * Answers a history request with a page of messages and the changes made since the client's last
 * known revision. Rows are filtered by what the link's owner can see, while the changes come from
 * the thread's shared log, where a position serves as the revision number. The page and the log
 * are read independently, so a change is reported even if its message is not on the page.
 */
#include "standin/chat/rules/history.h"

#include "standin/chat/state/wire.h"

#include <iterator>

namespace standin::chat {
namespace {

/// Up to `count` of the messages in the range that the link's owner can see.
template <typename Iterator>
QList<const Message*> shownMessages(const Link& link, Iterator from, Iterator to, qint64 count) {
    QList<const Message*> result;
    // The limit counts the messages shown, not those walked over, so hidden ones do not shorten a
    // page.
    for (; from != to && result.size() < count; ++from) {
        if (link.shows(from->second)) {
            result.append(&from->second);
        }
    }
    return result;
}

QJsonArray operationsSince(const Link& link, qint64 knownRevision) {
    QJsonArray result;
    const std::vector<Operation>& operations = link.thread->operations;
    // A revision is the number of operations already known. With 5 in the log and 3 known, indexes
    // 3 and 4 are sent as revisions 4 and 5; a negative value starts from the beginning.
    for (qint64 index = std::max<qint64>(knownRevision, 0); index < std::ssize(operations); ++index) {
        const Operation& operation = operations[index];
        const bool isPrivate = operation.kind == OperationKind::DeleteForSelf;
        // The text of a recalled message must not travel on in its edits.
        const bool isWithdrawn =
            operation.kind == OperationKind::Edit && link.thread->messages.at(operation.mid).recalled;
        // Skipped entries still use up their number, so a client can see gaps between revisions.
        if ((isPrivate && operation.actor != link.owner) || isWithdrawn) {
            continue;
        }
        QJsonObject entry{
            {"oper", int(operation.kind)}, {"mid", operation.mid}, {"revision", QString::number(index + 1)}};
        if (isPrivate) {
            entry["scopeUid"] = operation.actor;
        } else if (operation.kind == OperationKind::Edit) {
            entry["content"] = operation.content;
        }
        result.append(entry);
    }
    return result;
}

} // namespace

QJsonObject historyPage(ChatState& state, const Link& link, const HistoryQuery& query) {
    const auto& messages = link.thread->messages;
    // The first message not older than `before`; walking backwards from it starts one earlier.
    // With mids 10, 20 and 30 and `before` 20, the first row is 10.
    const auto olderEnd = query.before > 0 ? messages.lower_bound(query.before) : messages.end();
    QList<const Message*> rows =
        query.forward ? shownMessages(link, messages.upper_bound(query.after), messages.end(), query.pageSize + 1)
                      : shownMessages(link, std::make_reverse_iterator(olderEnd), messages.rend(), query.pageSize + 1);
    // One row more than the page was asked for: at a page size of 20, a 21st row proves that more
    // follow and is then dropped.
    const bool hasMore = rows.size() > query.pageSize;
    if (hasMore) {
        rows.removeLast();
    }

    QJsonObject body{
        {"chatlinkid", link.id},
        {"forward", query.forward},
        {"data", wire::array(rows, [&](const Message* message) { return wire::message(state, link, *message); })},
        {"operations", operationsSince(link, query.knownRevision)},
        {"revision", QString::number(link.thread->operations.size())},
        {"cacheEpoch", QString::number(link.thread->epoch)},
        {"resyncRequired", query.knownEpoch && *query.knownEpoch != link.thread->epoch},
        {"hasMore", hasMore},
        {"lastPage", !hasMore}};
    // Looks at the whole thread, not the page, and the field is missing if the owner can see no
    // message.
    if (const auto newest = shownMessages(link, messages.rbegin(), messages.rend(), 1); !newest.isEmpty()) {
        body["serverLastMid"] = newest.first()->mid;
    }
    // The surplus row is already gone, so this is the last row sent, and passing it as `after`
    // continues without a gap.
    if (query.forward && hasMore) {
        body["nextAfterMid"] = rows.last()->mid;
    }
    return body;
}

} // namespace standin::chat
