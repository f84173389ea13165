/*
 * Reads operations on messages, whose ids may come as a list, a map, JSON text or plain text, and
 * applies them to a message list. The body is first merged with its "data", then searched
 * recursively for ids, which are gathered without duplicates. withOperation turns those ids into a
 * test for each message and then removes, recalls or edits the ones that match. Recalls and edits
 * write both the raw data and the typed fields, so that the two agree.
 */
#include "features/chat/data/controller/rules/operation_bodies.h"

#include "base/ordered.h"
#include "base/text.h"
#include "features/chat/domain/conversation/chat.h"
#include "features/chat/domain/json_readers.h"

#include <algorithm>
#include <optional>

namespace quorvia {
namespace {

// Keys under which a body names its target messages. The plain "id" is missing here, because
// collectIdsOfMap takes it only on request.
constexpr AliasKeys kMessageIdKeys = {"mids",        "mid",     "msgid",   "msgId",     "operbizdata", "operBizData",
                                      "operBizdata", "bizdata", "bizData", "messageId", "messageIds"};
// Keys under which a message carries its own ids. Here "id" and the client ids count as well.
constexpr AliasKeys kOwnIdKeys = {"mid",         "id",          "msgid",       "msgId",          "operbizdata",
                                  "operBizData", "clientmsgid", "clientMsgId", "clientMessageId"};

// Declared ahead because it and collectIdsOfMap call each other.
void collectIds(const Json& value, bool nestedId, OrderedSet<QString>& ids);

void collectIdsOfMap(const Json& map, bool includeId, OrderedSet<QString>& ids) {
    for (const Key key : kMessageIdKeys) {
        // Below these keys a map's "id" does count, as it stands for a message there. From {"id":
        // "7", "mids": [{"id": "8"}]} without includeId only 8 is taken.
        collectIds(map[key], true, ids);
    }
    if (includeId) {
        collectIds(map["id"], false, ids);
    }
}

// Tries an array first, then a map or the JSON text of one, and plain text last. In the other
// order, JSON text would be read as a list of ids.
void collectIds(const Json& value, bool nestedId, OrderedSet<QString>& ids) {
    if (value.isArray()) {
        for (const Json& item : value.items()) {
            collectIds(item, nestedId, ids);
        }
    } else if (const Json map = operationMap(value); map.size() > 0) {
        collectIdsOfMap(map, nestedId, ids);
    } else if (std::optional<QString> text = nullableText(value)) {
        // The full-width comma becomes a plain one, so that "12，13" is read like "12,13".
        ids.insertAll(idList(text->replace(u'，', u',')));
    }
}

/// A recall ends the sending of an own message still under way: what is left is the notice, never to be sent.
KivMessage asRecalled(const KivMessage& message, const QString& notice) {
    return message.copyWith(message.raw().with({{"c", notice},
                                                {"ct", ContentType::kText},
                                                {"recalled", true},
                                                {"localStatus", "recalled"},
                                                {"failed", false},
                                                {"waitingForSync", false}}),
                            {.text = notice, .contentType = ContentType::kText, .sending = false, .recalled = true});
}

} // namespace

Json operationMap(const Json& value) {
    if (const std::optional<QString> text = value.asString()) {
        const QString trimmed = trim(*text);
        // Text that does not start with a brace, such as a plain id or an array, is not parsed.
        return trimmed.startsWith(u'{') ? stringKeyMap(Json::parse(trimmed)) : Json::object();
    }
    return stringKeyMap(value);
}

// Lifts the fields of "data" to the top level, where the body's own fields win: {"data": {"mid":
// "5", "g": "1"}, "g": "2"} gives mid 5 and g 2. With no usable "data" the body comes back as it
// is.
Json mergedOperationBody(const Json& body) {
    Json data = operationMap(body["data"]);
    return data.size() == 0 ? body : data.merge(body);
}

QStringList operationMessageIds(const Json& body, bool includeId) {
    OrderedSet<QString> ids;
    collectIdsOfMap(mergedOperationBody(body), includeId, ids);
    return ids.toList();
}

// Reads the body's top level, so a conversation named under "data" is found only if the merged
// body is passed. For a group, the id is turned into a link id, and an empty one stays empty.
QString operationChatlinkid(const Json& body, bool isGroup) {
    if (!isGroup) {
        return firstText(body, {"chatlinkid", "chatLinkId", "chatLinkID"});
    }
    const QString groupid = firstText(body, {"g", "groupid", "groupId", "chatlinkid", "chatLinkId"});
    return groupid.isEmpty() ? QString() : groupLinkId(groupid);
}

// One matching id is enough, be it the local id, the server id or one in the raw data, which is
// trimmed before the comparison.
bool OperationTargets::operator()(const KivMessage& message) const {
    return _ids.contains(message.localId()) || (message.mid() && _ids.contains(*message.mid())) ||
           std::ranges::any_of(kOwnIdKeys, [&](Key key) { return _ids.contains(trim(message.raw()[key].textOr())); });
}

MessageTombstone recallTombstone(const QString& notice, bool noticesShown) {
    return noticesShown ? MessageTombstone{.operation = MessageOperation::recall, .content = notice}
                        : MessageTombstone{};
}

// Sets "recalled" to false, so an edit also lifts an earlier recall, and ends the sending. The
// type becomes text whatever it was before.
KivMessage asEdited(const KivMessage& message, const QString& text) {
    return message.copyWith(message.raw().with({{"c", text},
                                                {"content", text},
                                                {"text", text},
                                                {"ct", ContentType::kText},
                                                {"contenttype", ContentType::kText},
                                                {"recalled", false},
                                                {"localStatus", "edited"}}),
                            {.text = text, .contentType = ContentType::kText, .sending = false, .recalled = false});
}

QList<KivMessage> withOperation(QList<KivMessage> messages, const QStringList& ids, const MessageTombstone& operation) {
    const OperationTargets isTarget(ids);
    if (operation.operation == MessageOperation::remove) {
        messages.removeIf(isTarget);
        return messages;
    }
    // Removal is dealt with above, so whatever is not a recall is applied as an edit, with the
    // content as the new text.
    const auto change = operation.operation == MessageOperation::recall ? asRecalled : asEdited;
    for (KivMessage& message : messages) {
        if (isTarget(message)) {
            message = change(message, operation.content);
        }
    }
    return messages;
}

} // namespace quorvia
