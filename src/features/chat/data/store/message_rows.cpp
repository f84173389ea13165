/*
 * Derives the key, sort value and identities of a stored row from a message, and applies a
 * remembered delete, recall or edit. A tombstone takes one of two ways: withTombstone changes a
 * copy before it is written, while rewrittenPayload changes the JSON of a row already stored, and
 * both build their result through marked. The functions keep no state of their own, and the
 * present moment is passed in.
 */
#include "features/chat/data/store/message_rows.h"

#include "base/text.h"
#include "features/chat/domain/json_readers.h"

#include <algorithm>
#include <array>

namespace quorvia::message_store {
namespace {

constexpr AliasKeys kIdentityKeys = {
    "id", "mid", "msgid", "msgId", "clientmsgid", "clientMsgId", "clientMessageId", "operbizdata", "operBizData"};

// Smaller numbers are read as seconds, the rest as milliseconds: 1700000000 and 1700000000000 both
// become 1700000000000000 microseconds.
constexpr qint64 kSmallestMilliseconds = 100'000'000'000;
/// Above every moment in microseconds, so that unsent messages without a time come last.
constexpr qint64 kPendingBase = 4'000'000'000'000'000'000;
// The remainder by this span keeps a pending value between 4.0e18 and 4.001e18, within a signed
// 64-bit integer.
constexpr qint64 kPendingSpan = 1'000'000'000'000'000;
// One millisecond in microseconds: the index orders messages of the same millisecond without
// reaching the next. Index 1000 starts at 0 again.
constexpr qsizetype kIndexSpan = 1000;

struct OperationName {
    MessageOperation operation;
    QStringView name;
};

// The tombstone table stores these names, so after a change to one, older tombstones would no
// longer be recognised. operationName dereferences its search result unchecked, so each enumerator
// needs an entry here.
constexpr auto kOperationNames = std::to_array<OperationName>({
    {MessageOperation::remove, u"delete"},
    {MessageOperation::recall, u"recall"},
    {MessageOperation::edit, u"edit"},
});

/// Unsigned, so that an absurd time wraps around instead of overflowing.
quint64 sortMicroseconds(const KivMessage& message, Instant now) {
    if (const qint64 number = intValue(message.time()); number > 0) {
        return static_cast<quint64>(number) * (number < kSmallestMilliseconds ? 1'000'000U : 1000U);
    }
    if (const std::optional<IsoTime> date = parseIsoTime(trim(message.time()))) {
        return static_cast<quint64>(date->instant.time_since_epoch().count());
    }
    const qint64 present = now.time_since_epoch().count();
    return static_cast<quint64>(message.isLocal() ? kPendingBase + present % kPendingSpan : present);
}

QString recallText(const MessageTombstone& tombstone) {
    return tombstone.content.isEmpty() ? u"消息已撤回"_s : tombstone.content;
}

Json marked(const Json& raw, const QString& text, MessageOperation operation) {
    const bool recalled = operation == MessageOperation::recall;
    const Json marked = raw.with({{"c", text},
                                  {"ct", ContentType::kText},
                                  {"recalled", recalled},
                                  {"localStatus", recalled ? u"recalled"_s : u"edited"_s}});
    // A recalled own text that had failed is a notice now, not a text to send again.
    return recalled ? marked.with({{"failed", false}, {"waitingForSync", false}}) : marked;
}

} // namespace

QString midOf(const KivMessage& message) {
    return trim(message.mid().value_or(QString()));
}

QString messageKey(const KivMessage& message) {
    const QString mid = midOf(message);
    // The prefixes keep a local id from colliding with an equal server id. A message that gains a
    // server id also gets a new key, so writing it does not replace its old local row;
    // _dropStaleLocalRows removes that one.
    return mid.isEmpty() ? u"local:"_s + message.localId() : u"mid:"_s + mid;
}

QStringList messageIdentityValues(const QString& mid, const QString& localId, const Json& raw) {
    QStringList ids;
    const auto add = [&ids](const Json& value) {
        if (const std::optional<QString> id = nullableText(value); id && !ids.contains(*id)) {
            ids.append(*id);
        }
    };
    add(mid);
    add(localId);
    for (const Key key : kIdentityKeys) {
        add(raw[key]);
    }
    return ids;
}

qint64 messageSortValue(const KivMessage& message, qsizetype index, Instant now) {
    if (const qint64 mid = intValue(message.mid()); mid > 0) {
        return mid;
    }
    return static_cast<qint64>(sortMicroseconds(message, now) + static_cast<quint64>(index % kIndexSpan));
}

Json decodePayload(const QByteArray& payload) {
    const Json decoded = Json::parse(payload).value_or(Json());
    return decoded.isObject() ? decoded : Json();
}

QString operationName(MessageOperation operation) {
    return std::ranges::find(kOperationNames, operation, &OperationName::operation)->name.toString();
}

std::optional<MessageOperation> operationNamed(const QString& name) {
    const auto known = std::ranges::find(kOperationNames, QStringView(name), &OperationName::name);
    return known == kOperationNames.end() ? std::nullopt : std::optional(known->operation);
}

std::optional<KivMessage> withTombstone(const KivMessage& message, const MessageTombstone& tombstone) {
    if (tombstone.operation == MessageOperation::remove) {
        return std::nullopt;
    }
    const bool recall = tombstone.operation == MessageOperation::recall;
    // A recall is final: an edit must not bring the text back.
    if (message.recalled() || (!recall && message.raw()["localStatus"].textOr() == u"edited")) {
        return message;
    }
    // An edit without content keeps the copy's own text but still marks it as edited.
    const QString editedText = tombstone.content.isEmpty() ? message.text() : tombstone.content;
    const QString text = recall ? recallText(tombstone) : editedText;
    // The raw JSON and the parsed fields change together, so that both tell the same text.
    return message.copyWith(marked(message.raw(), text, tombstone.operation),
                            {.text = text, .contentType = ContentType::kText, .recalled = recall});
}

std::optional<Json> rewrittenPayload(const Json& payload, const MessageTombstone& tombstone) {
    const bool recall = tombstone.operation == MessageOperation::recall;
    // A null payload has nothing to rewrite, and an edit must not replace a recall notice. A
    // second edit does replace the first.
    if (!payload.isObject() || (!recall && boolValue(payload["recalled"]))) {
        return std::nullopt;
    }
    return marked(payload, recall ? recallText(tombstone) : tombstone.content, tombstone.operation);
}

} // namespace quorvia::message_store
