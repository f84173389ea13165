#pragma once

#include "features/chat/domain/conversation/chat.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace quorvia {

/// Conversations in list order: pinned first, then the most recent. A change moves only its own entry.
class SortedChats {
public:
    [[nodiscard]] const QList<KivChat>& items() const { return _items; }
    [[nodiscard]] quint64 revision() const { return _revision; }
    /// The unread messages of all that are not muted.
    [[nodiscard]] qint64 unreadSum() const { return _unreadSum; }

    /// By `sameChat`.
    [[nodiscard]] std::optional<KivChat> find(const KivChat& chat) const;
    /// By `chatlinkidOf`.
    [[nodiscard]] std::optional<KivChat> findByLink(const QString& chatlinkid) const;

    void assign(QList<KivChat> chats);
    void insert(const KivChat& chat);
    /// `entry` is a record that this list holds.
    void replace(const KivChat& entry, const KivChat& chat);
    void removeWhere(const std::function<bool(const KivChat&)>& matches);

private:
    void _index(const KivChat& chat);
    void _unindex(const KivChat& chat);

    QList<KivChat> _items;
    QMultiHash<QString, KivChat> _byLink;
    /// By the peer's or the group's id.
    QMultiHash<QString, KivChat> _byCounterpart;
    qint64 _unreadSum = 0;
    quint64 _revision = 0;
};

} // namespace quorvia
