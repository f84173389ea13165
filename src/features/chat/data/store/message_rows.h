#pragma once

#include "base/date_time.h"
#include "base/json.h"
#include "features/chat/data/store/store_types.h"
#include "features/chat/domain/message/message.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

/// How messages become rows, and what tombstones do to them. Nothing here touches the database.
namespace quorvia::message_store {

/// The trimmed server id; empty without one.
[[nodiscard]] QString midOf(const KivMessage& message);
/// Two messages of one conversation with the same key share a row.
[[nodiscard]] QString messageKey(const KivMessage& message);
/// Every id by which an operation may name a message.
[[nodiscard]] QStringList messageIdentityValues(const QString& mid, const QString& localId, const Json& raw);

/// A message's position in its conversation, larger being newer: its server id, else its time, else the present.
/// The index in the batch keeps messages of one moment in order.
[[nodiscard]] qint64 messageSortValue(const KivMessage& message, qsizetype index, Instant now);

/// Null for a damaged payload.
[[nodiscard]] Json decodePayload(const QByteArray& payload);

/// The names that the tombstone table uses.
[[nodiscard]] QString operationName(MessageOperation operation);
[[nodiscard]] std::optional<MessageOperation> operationNamed(const QString& name);

/// A copy that arrives after an operation, as it is to be stored; none when the message was deleted.
[[nodiscard]] std::optional<KivMessage> withTombstone(const KivMessage& message, const MessageTombstone& tombstone);
/// A stored payload after a recall or an edit; none when it is to stay as it is.
[[nodiscard]] std::optional<Json> rewrittenPayload(const Json& payload, const MessageTombstone& tombstone);

} // namespace quorvia::message_store
