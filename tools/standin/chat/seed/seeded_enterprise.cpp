/*
 * Runs the seeding steps in the order they depend on each other, with one `Cast` carrying names
 * and keys between them.
 */
#include "standin/chat/seed/seeded_enterprise.h"

#include "standin/chat/seed/cast.h"

#include <stdexcept>

namespace standin {

Id chat::Cast::uid(const QString& name) const {
    // Throws on a mistyped name, where `value` alone would quietly give 0.
    if (!people.contains(name)) {
        throw std::logic_error("Nobody is seeded as " + name.toStdString());
    }
    return people.value(name);
}

QList<Id> chat::Cast::uids(const QString& names) const {
    QList<Id> result;
    for (const QString& name : names.split(u' ', Qt::SkipEmptyParts)) {
        result.append(uid(name));
    }
    return result;
}

SeededEnterprise seedEnterprise(Chat& chat) {
    chat::Cast cast{.chat = chat};
    seedPeople(cast);
    seedGroups(cast);
    seedConversations(cast);
    seedCollections(cast);

    SeededEnterprise seeded{.people = cast.people};
    // Callers get the groups by display name, not by the short seeding key.
    for (const Id groupId : std::as_const(cast.groups)) {
        seeded.groups.insert(chat.state.group(groupId).name, groupId);
    }
    return seeded;
}

} // namespace standin
