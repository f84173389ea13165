#pragma once

#include "features/chat/domain/directory/contact.h"
#include "features/chat/domain/directory/group.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace quorvia {

/// The targets chosen for one forward: friends one by one, friends through labels and through the groups they share
/// with the user, and groups. Friends and groups together stay within `kChatTargetLimit`: a change that would pass it
/// is refused and leaves everything as it was. Ids are compared trimmed.
class ForwardSelection {
public:
    ForwardSelection(QList<KivContact> contacts, QList<KivGroup> groups);

    [[nodiscard]] const QList<KivContact>& contacts() const { return _contacts; }
    [[nodiscard]] const QList<KivGroup>& groups() const { return _groups; }
    [[nodiscard]] const QList<KivFriendLabel>& friendLabels() const { return _friendLabels; }
    [[nodiscard]] const QList<KivGroupFriendLabel>& groupFriendLabels() const { return _groupFriendLabels; }
    /// The friends of the chosen group-friend entries, as the server last sent them.
    [[nodiscard]] const QList<KivContact>& loadedGroupLabelMembers() const { return _loadedMembers; }

    void setLabels(QList<KivFriendLabel> friendLabels, QList<KivGroupFriendLabel> groupFriendLabels);

    /// Chosen directly or through a label or entry.
    [[nodiscard]] bool isContactChosen(const QString& uid) const;
    [[nodiscard]] bool isChosenOnlyThroughLabel(const QString& uid) const;
    [[nodiscard]] bool isGroupChosen(const QString& groupId) const;
    [[nodiscard]] bool isFriendLabelChosen(const QString& labelId) const;
    [[nodiscard]] bool isGroupFriendLabelChosen(const QString& entryId) const;
    [[nodiscard]] int chosenGroupFriendLabelCount() const { return int(_groupFriendLabelIds.size()); }
    /// Distinct friends plus distinct groups.
    [[nodiscard]] int targetCount() const;

    // Each of these answers false, and changes nothing, when the result would pass the limit.

    /// A friend chosen only through a label becomes a direct choice rather than leaving.
    bool toggleContact(const QString& uid);
    bool toggleGroup(const QString& groupId);
    bool toggleFriendLabel(const QString& labelId);
    /// The entries that a toggle of this one asks to load, checked without their members; none when refused.
    [[nodiscard]] std::optional<QStringList> groupFriendLabelsToggled(const QString& entryId) const;
    /// Takes the entries with the members loaded for them; an empty set clears them.
    bool chooseGroupFriendLabels(const QStringList& entryIds, const QList<KivContact>& members);
    bool selectAllGroups();
    /// Every friend the selection knows, with the members loaded for the chosen entries; also every group.
    bool selectAllContacts(bool withGroups = false);
    void clear();

    /// Each friend once, those chosen directly first in the order chosen; friends the selection cannot name are left
    /// out.
    [[nodiscard]] QList<KivContact> friendsToSend() const;
    /// In the order of `groups()`.
    [[nodiscard]] QList<KivGroup> groupsToSend() const;

private:
    /// Keeps the order of insertion.
    struct IdSet {
        QStringList order;
        QSet<QString> members;

        [[nodiscard]] bool contains(const QString& id) const { return members.contains(id); }
        void insert(const QString& id);
        void remove(const QString& id);
        void clear() { *this = {}; }
    };

    [[nodiscard]] QSet<QString> _labelContacts(const QSet<QString>& friendLabelIds,
                                               const QSet<QString>& groupFriendLabelIds, bool withLoadedMembers) const;
    [[nodiscard]] bool _fits(const QSet<QString>& labelContacts, const QStringList& extraUids,
                             const QStringList& groupIds) const;
    [[nodiscard]] QStringList _chosenGroupIds() const { return _groupIds.order; }
    void _refreshCatalog();
    void _recalculate();

    QList<KivContact> _contacts;
    QList<KivGroup> _groups;
    QList<KivFriendLabel> _friendLabels;
    QList<KivGroupFriendLabel> _groupFriendLabels;
    QList<KivContact> _loadedMembers;
    QHash<QString, KivContact> _catalog;
    /// The catalogue's uids in the order they were first met.
    QStringList _catalogOrder;

    IdSet _contactIds;
    IdSet _groupIds;
    QSet<QString> _friendLabelIds;
    QSet<QString> _groupFriendLabelIds;
    QSet<QString> _labelContactIds;
};

} // namespace quorvia
