#pragma once

#include "features/chat/domain/conversation/mass_send_record.h"
#include "features/chat/domain/directory/contact.h"
#include "features/chat/domain/directory/group.h"

#include <QList>
#include <QSet>
#include <QStringList>

namespace quorvia {

/// The friends and groups that a broadcast goes to, in the order they were ticked. No change is ever applied that
/// would take the selection past the target limit: it applies whole or not at all.
class BroadcastSelection {
public:
    enum class Outcome { applied, overLimit };

    [[nodiscard]] const QStringList& uids() const { return _uids; }
    [[nodiscard]] const QStringList& groupIds() const { return _groupIds; }
    [[nodiscard]] bool hasUid(const QString& uid) const { return _uidSet.contains(uid); }
    [[nodiscard]] bool hasGroup(const QString& groupId) const { return _groupSet.contains(groupId); }
    /// Whether every one of the ids is selected; false for none.
    [[nodiscard]] bool hasAllUids(const QStringList& uids) const;
    [[nodiscard]] qsizetype count() const;
    [[nodiscard]] bool isEmpty() const { return _uids.isEmpty() && _groupIds.isEmpty(); }

    /// A blank id changes nothing.
    Outcome toggleUid(const QString& uid);
    Outcome toggleGroup(const QString& groupId);
    /// Removes the ids when all of them are selected, else adds those that are not.
    Outcome toggleUids(const QStringList& uids);
    Outcome toggleGroups(const QStringList& groupIds);
    Outcome replace(const QStringList& uids, const QStringList& groupIds);
    void clear();

private:
    Outcome _apply(QStringList uids, QStringList groupIds);

    QStringList _uids;
    QStringList _groupIds;
    QSet<QString> _uidSet;
    QSet<QString> _groupSet;
};

/// Contacts whose lower-cased name or uid holds the trimmed, lower-cased query; all of them for an empty one.
[[nodiscard]] QList<KivContact> matchingContacts(const QList<KivContact>& contacts, const QString& query);
[[nodiscard]] QList<KivGroup> matchingGroups(const QList<KivGroup>& groups, const QString& query);

/// The label's own members, else the contacts that carry its id, in contact order.
[[nodiscard]] QStringList labelUids(const KivFriendLabel& label, const QList<KivContact>& contacts);

struct RecordTargets {
    QStringList uids;
    QStringList groupIds;
};

/// The targets of a past broadcast that are still in the directory: by id, else by exact name.
[[nodiscard]] RecordTargets knownTargetsOf(const KivMassSendRecord& record, const QList<KivContact>& contacts,
                                           const QList<KivGroup>& groups);

} // namespace quorvia
