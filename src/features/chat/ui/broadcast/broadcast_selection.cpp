/*
 * Keeps the chosen targets of a broadcast and works out candidates from searches, labels and past
 * records. Each change builds complete new lists and passes them to _apply, the one place that
 * checks the limit and writes the members. The lists hold the order and the sets answer lookups,
 * so the two must change together. The free functions read the directory lists they are given and
 * leave any selection untouched.
 */
#include "features/chat/ui/broadcast/broadcast_selection.h"

#include "base/text.h"
#include "features/chat/domain/json_readers.h"
#include "features/chat/domain/policy/chat_target_limit.h"

#include <algorithm>

namespace quorvia {
namespace {

/// Removes the ids when all are in `current`, else adds the missing ones at the end.
QStringList toggled(const QStringList& current, const QSet<QString>& currentSet, const QStringList& ids) {
    // With a and b selected, toggling b and c gives a, b, c, because c was missing. Toggling b and
    // c again leaves a alone.
    const QStringList wanted = distinctIds(ids);
    const bool all =
        !wanted.isEmpty() && std::ranges::all_of(wanted, [&](const QString& id) { return currentSet.contains(id); });
    QStringList next = current;
    if (all) {
        const QSet<QString> gone(wanted.begin(), wanted.end());
        next.removeIf([&](const QString& id) { return gone.contains(id); });
    } else {
        for (const QString& id : wanted) {
            // Ids that are already selected keep their place and are not added twice.
            if (!currentSet.contains(id)) {
                next.append(id);
            }
        }
    }
    return next;
}

bool containsAll(const QSet<QString>& set, const QStringList& ids) {
    const QStringList wanted = distinctIds(ids);
    // all_of is true for an empty range, so without the first test a label with no members would
    // show as fully selected.
    return !wanted.isEmpty() && std::ranges::all_of(wanted, [&](const QString& id) { return set.contains(id); });
}

} // namespace

bool BroadcastSelection::hasAllUids(const QStringList& uids) const {
    return containsAll(_uidSet, uids);
}

qsizetype BroadcastSelection::count() const {
    return chatTargetCount(_uids, _groupIds);
}

BroadcastSelection::Outcome BroadcastSelection::toggleUid(const QString& uid) {
    const QString id = trim(uid);
    // A blank id reports applied, so callers need not tell it apart from a change that went
    // through.
    return id.isEmpty() ? Outcome::applied : toggleUids({id});
}

BroadcastSelection::Outcome BroadcastSelection::toggleGroup(const QString& groupId) {
    const QString id = trim(groupId);
    return id.isEmpty() ? Outcome::applied : toggleGroups({id});
}

BroadcastSelection::Outcome BroadcastSelection::toggleUids(const QStringList& uids) {
    // The other list is passed along unchanged, since the limit is checked over friends and groups
    // together.
    return _apply(toggled(_uids, _uidSet, uids), _groupIds);
}

BroadcastSelection::Outcome BroadcastSelection::toggleGroups(const QStringList& groupIds) {
    return _apply(_uids, toggled(_groupIds, _groupSet, groupIds));
}

BroadcastSelection::Outcome BroadcastSelection::replace(const QStringList& uids, const QStringList& groupIds) {
    // Both lists are swapped in one step: if they exceed the limit together, the old selection
    // stays whole.
    return _apply(distinctIds(uids), distinctIds(groupIds));
}

void BroadcastSelection::clear() {
    _apply({}, {});
}

BroadcastSelection::Outcome BroadcastSelection::_apply(QStringList uids, QStringList groupIds) {
    // Checked before any member is written, so a refusal leaves lists and sets as they were.
    if (exceedsChatTargetLimit(uids, groupIds)) {
        return Outcome::overLimit;
    }
    _uids = std::move(uids);
    _groupIds = std::move(groupIds);
    // Built from the members, as the parameters have just been moved from.
    _uidSet = QSet<QString>(_uids.begin(), _uids.end());
    _groupSet = QSet<QString>(_groupIds.begin(), _groupIds.end());
    return Outcome::applied;
}

QList<KivContact> matchingContacts(const QList<KivContact>& contacts, const QString& query) {
    const QString key = trim(query).toLower();
    // A query of blanks only trims to nothing and filters nothing out.
    if (key.isEmpty()) {
        return contacts;
    }
    QList<KivContact> result;
    for (const KivContact& contact : contacts) {
        if (contact.name.toLower().contains(key) || contact.uid.toLower().contains(key)) {
            result.append(contact);
        }
    }
    return result;
}

QList<KivGroup> matchingGroups(const QList<KivGroup>& groups, const QString& query) {
    const QString key = trim(query).toLower();
    if (key.isEmpty()) {
        return groups;
    }
    QList<KivGroup> result;
    for (const KivGroup& group : groups) {
        if (group.name.toLower().contains(key) || group.groupid.toLower().contains(key)) {
            result.append(group);
        }
    }
    return result;
}

QStringList labelUids(const KivFriendLabel& label, const QList<KivContact>& contacts) {
    QStringList own;
    for (const KivContact& member : label.contacts) {
        own.append(member.uid);
    }
    // Contacts are searched for the label id only when the label lists no usable member itself;
    // the two sources are never mixed.
    if (QStringList uids = distinctIds(own); !uids.isEmpty()) {
        return uids;
    }
    QStringList carrying;
    for (const KivContact& contact : contacts) {
        if (contact.labelIds.contains(label.id)) {
            carrying.append(contact.uid);
        }
    }
    return distinctIds(carrying);
}

RecordTargets knownTargetsOf(const KivMassSendRecord& record, const QList<KivContact>& contacts,
                             const QList<KivGroup>& groups) {
    RecordTargets targets;
    QSet<QString> knownUids;
    for (const KivContact& contact : contacts) {
        knownUids.insert(contact.uid);
    }
    QSet<QString> knownGroups;
    for (const KivGroup& group : groups) {
        knownGroups.insert(group.groupid);
    }
    // Walking the record and not the directory keeps the order in which the record lists its
    // targets.
    for (const QString& uid : record.friendIdList()) {
        if (knownUids.contains(uid)) {
            targets.uids.append(uid);
        }
    }
    for (const QString& groupId : record.groupIdList()) {
        if (knownGroups.contains(groupId)) {
            targets.groupIds.append(groupId);
        }
    }
    // Names are tried only when no id at all was found. If one of three recorded friends is still
    // known by id, the result is that one, and the names are ignored. Contacts sharing a recorded
    // name are all taken.
    if (const QStringList names = record.friendNameList(); targets.uids.isEmpty() && !names.isEmpty()) {
        for (const KivContact& contact : contacts) {
            if (names.contains(contact.name)) {
                targets.uids.append(contact.uid);
            }
        }
    }
    // Groups fall back on their own, whatever happened with the friends.
    if (const QStringList names = record.groupNameList(); targets.groupIds.isEmpty() && !names.isEmpty()) {
        for (const KivGroup& group : groups) {
            if (names.contains(group.name)) {
                targets.groupIds.append(group.groupid);
            }
        }
    }
    targets.uids = distinctIds(targets.uids);
    targets.groupIds = distinctIds(targets.groupIds);
    return targets;
}

} // namespace quorvia
