#pragma once

#include "features/chat/domain/chat_models.h"

#include <QList>

namespace quorvia {

/// The reply's "data" map, or the "data" map inside that; the reply itself when it has none.
[[nodiscard]] Json payloadOf(const Json& reply);
/// The first member under the keys that is not null; failing that, the value itself.
[[nodiscard]] Json responseList(const Json& value, AliasKeys keys);
/// A text, a number or a truth value as it is; a map or a list as null.
[[nodiscard]] Json plainValue(const Json& value);
/// Like `boolValue`, but every number other than 0 is true.
[[nodiscard]] bool flagValue(const Json& value);
/// `intValue` of a member; none when the map lacks the key.
[[nodiscard]] std::optional<qint64> intIfPresent(const Json& map, Key key);

/// Reads a list's records and drops those whose identifying field is empty.
template <class Record>
[[nodiscard]] QList<Record> identifiedRecords(const Json& list, QString Record::* id) {
    QList<Record> records = recordsFrom(list, &Record::fromJson);
    records.removeIf([id](const Record& record) { return (record.*id).isEmpty(); });
    return records;
}

/// A page of records from which unusable ones were dropped.
template <class Record>
struct FilteredPage {
    QList<Record> items;
    /// How many entries the server sent, which tells whether the page was full.
    qsizetype sentCount = 0;
};

} // namespace quorvia
