#pragma once

#include "features/chat/data/store/store_types.h"
#include "features/chat/domain/message/message.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace quorvia {

/// An operation names its messages and its conversation at the top level, under "data", or in nested business data.

struct MessageOper {
    static constexpr qint64 kDeleteForUser = 1;
    static constexpr qint64 kGroupActivated = 4;
    static constexpr qint64 kFriendDeleted = 5;
    static constexpr qint64 kDeletedByFriend = 6;
    static constexpr qint64 kRead = 7;
    static constexpr qint64 kRecall = 9;
    static constexpr qint64 kDelete = 10;
    static constexpr qint64 kEdit = 30;
};

/// A map, or the JSON text of one; anything else is an empty map.
[[nodiscard]] Json operationMap(const Json& value);
/// The body laid over its own "data".
[[nodiscard]] Json mergedOperationBody(const Json& body);
[[nodiscard]] QStringList operationMessageIds(const Json& body, bool includeId = false);
[[nodiscard]] QString operationChatlinkid(const Json& body, bool isGroup);

/// Tells whether a message goes by any of the ids.
class OperationTargets {
public:
    explicit OperationTargets(const QStringList& ids) : _ids(ids.begin(), ids.end()) {}
    [[nodiscard]] bool operator()(const KivMessage& message) const;

private:
    QSet<QString> _ids;
};

/// A recall leaves a notice only where the enterprise shows them.
[[nodiscard]] MessageTombstone recallTombstone(const QString& notice, bool noticesShown);
[[nodiscard]] KivMessage asEdited(const KivMessage& message, const QString& text);
/// The messages as the operation on those with these ids leaves them.
[[nodiscard]] QList<KivMessage> withOperation(QList<KivMessage> messages, const QStringList& ids,
                                              const MessageTombstone& operation);

} // namespace quorvia
