#pragma once

#include "features/chat/domain/message/message.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <set>
#include <utility>

namespace quorvia {

/// Messages, oldest first, indexed so that finding the shown copy of a received one does not depend on their number.
class MessageList {
public:
    MessageList() = default;
    explicit MessageList(QList<KivMessage> messages);

    [[nodiscard]] const QList<KivMessage>& items() const { return _items; }
    /// For a list that is being let go of: hands its messages over, so that they can be freed apart from its index.
    /// What is left names messages that it no longer holds, and is only to be freed.
    [[nodiscard]] QList<KivMessage> takeItems() { return std::exchange(_items, {}); }

    /// By server id, else by client id, else an own message that waits for a copy with this text or of this media type.
    [[nodiscard]] std::optional<qsizetype> findExisting(const KivMessage& message) const;
    [[nodiscard]] std::optional<qsizetype> findByMid(const KivMessage& message) const;
    [[nodiscard]] std::optional<qsizetype> findByClientId(const KivMessage& message) const;

    void append(const KivMessage& message);
    void replace(qsizetype index, const KivMessage& message);
    /// Merges the message into its existing copy, or appends it. A server's copy that settles an own message stands
    /// where the server ranks it, as it does once stored.
    void upsert(const KivMessage& message);
    /// Drops every own message not yet confirmed whose server copy is in the list; the copy takes its identity.
    /// Answers whether any was dropped.
    bool settleByClientId();
    /// Puts the server's copy that settled an own message where the server's id ranks it.
    void moveToServerRank(qsizetype position);

private:
    using Positions = std::set<qsizetype>;

    void _index(qsizetype position);
    [[nodiscard]] std::optional<qsizetype> _confirmedCopyOf(const KivMessage& entry) const;

    QList<KivMessage> _items;
    /// These may still name a message that was replaced since, so every hit is checked.
    QHash<QString, Positions> _byMid;
    QHash<QString, Positions> _byClientId;
    Positions _unconfirmed;
};

} // namespace quorvia
