#pragma once

#include "standin/chat/chat.h"
#include "standin/chat/seed/seeded_enterprise.h"

#include <QHash>
#include <QString>

namespace standin::chat {

/// The seeded people by name and the seeded groups by a short key, while the enterprise is being filled.
struct Cast {
    Chat& chat;
    QHash<QString, Id> people;
    QHash<QString, Id> groups;

    Id uid(const QString& name) const;
    /// The people of a text of names separated by blanks.
    QList<Id> uids(const QString& names) const;
    Group& group(const QString& key) const { return chat.state.group(groups.value(key)); }
    qint64 minutesAgo(qint64 minutes) const { return chat.state.now() - minutes * 60'000; }
};

constexpr qint64 kHour = 60;
constexpr qint64 kDay = 24 * kHour;

void seedPeople(Cast& cast);
void seedGroups(Cast& cast);
void seedConversations(Cast& cast);
/// Favorites, account stickers, broadcasts and the enterprise's notices.
void seedCollections(Cast& cast);

} // namespace standin::chat
