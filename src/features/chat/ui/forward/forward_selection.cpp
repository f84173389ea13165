/*
 * Works out which friends and groups are chosen and refuses changes that would exceed the target
 * limit. Contacts chosen by hand are kept apart from those derived from labels, so dropping a
 * label leaves the former chosen. A catalog keyed by trimmed uid turns ids back into contacts for
 * sending. A change is first tested as a proposal with _fits() and stored only if it passes.
 * Whatever changes the labels or the loaded members must then refresh the catalog, and a change of
 * the chosen labels must end in _recalculate().
 */
#include "features/chat/ui/forward/forward_selection.h"

#include "base/text.h"
#include "features/chat/domain/policy/chat_target_limit.h"

namespace quorvia {
namespace {

// Works on a copy, so that the caller can test the proposal while the stored set stays as it is.
QSet<QString> toggled(QSet<QString> ids, const QString& id) {
    if (!ids.remove(id)) {
        ids.insert(id);
    }
    return ids;
}

QSet<QString> trimmedSet(const QStringList& ids) {
    QSet<QString> result;
    for (const QString& id : ids) {
        if (!isBlank(id)) {
            result.insert(trim(id));
        }
    }
    return result;
}

void addUidsOf(const QList<KivContact>& contacts, QSet<QString>& into) {
    for (const KivContact& contact : contacts) {
        if (!isBlank(contact.uid)) {
            into.insert(trim(contact.uid));
        }
    }
}

} // namespace

// The set answers lookups and the list keeps the order of choosing. Both must change together, and
// a known id keeps its first place.
void ForwardSelection::IdSet::insert(const QString& id) {
    if (!members.contains(id)) {
        members.insert(id);
        order.append(id);
    }
}

void ForwardSelection::IdSet::remove(const QString& id) {
    if (members.remove(id)) {
        order.removeOne(id);
    }
}

ForwardSelection::ForwardSelection(QList<KivContact> contacts, QList<KivGroup> groups)
    : _contacts(std::move(contacts)), _groups(std::move(groups)) {
    _refreshCatalog();
}

void ForwardSelection::setLabels(QList<KivFriendLabel> friendLabels, QList<KivGroupFriendLabel> groupFriendLabels) {
    _friendLabels = std::move(friendLabels);
    _groupFriendLabels = std::move(groupFriendLabels);
    // Label ids chosen earlier stay chosen, so the contacts they stand for are worked out again
    // from the new lists.
    _refreshCatalog();
    _recalculate();
}

bool ForwardSelection::isContactChosen(const QString& uid) const {
    const QString id = trim(uid);
    return _contactIds.contains(id) || _labelContactIds.contains(id);
}

bool ForwardSelection::isChosenOnlyThroughLabel(const QString& uid) const {
    const QString id = trim(uid);
    return _labelContactIds.contains(id) && !_contactIds.contains(id);
}

bool ForwardSelection::isGroupChosen(const QString& groupId) const {
    return _groupIds.contains(trim(groupId));
}

bool ForwardSelection::isFriendLabelChosen(const QString& labelId) const {
    return _friendLabelIds.contains(trim(labelId));
}

bool ForwardSelection::isGroupFriendLabelChosen(const QString& entryId) const {
    return _groupFriendLabelIds.contains(trim(entryId));
}

int ForwardSelection::targetCount() const {
    return int(chatTargetCount(_contactIds.order + _labelContactIds.values(), _chosenGroupIds()));
}

bool ForwardSelection::toggleContact(const QString& uid) {
    const QString id = trim(uid);
    // True means that the limit was not hit. A blank id changes nothing, and false would make the
    // page show the limit text.
    if (id.isEmpty()) {
        return true;
    }
    // Unchoosing cannot raise the count, so it skips the limit test.
    if (_contactIds.contains(id)) {
        _contactIds.remove(id);
        return true;
    }
    if (!_fits(_labelContactIds, {id}, _chosenGroupIds())) {
        return false;
    }
    _contactIds.insert(id);
    return true;
}

bool ForwardSelection::toggleGroup(const QString& groupId) {
    const QString id = trim(groupId);
    if (id.isEmpty()) {
        return true;
    }
    if (_groupIds.contains(id)) {
        _groupIds.remove(id);
        return true;
    }
    if (!_fits(_labelContactIds, {}, _chosenGroupIds() << id)) {
        return false;
    }
    _groupIds.insert(id);
    return true;
}

bool ForwardSelection::toggleFriendLabel(const QString& labelId) {
    const QSet<QString> proposed = toggled(_friendLabelIds, trim(labelId));
    if (!_fits(_labelContacts(proposed, _groupFriendLabelIds, true), {}, _chosenGroupIds())) {
        return false;
    }
    _friendLabelIds = proposed;
    _recalculate();
    return true;
}

std::optional<QStringList> ForwardSelection::groupFriendLabelsToggled(const QString& entryId) const {
    const QSet<QString> proposed = toggled(_groupFriendLabelIds, trim(entryId));
    // Leaves out the loaded members, which belong to the entries chosen before and will be
    // replaced by the next load. Nothing is stored here; the caller loads the members and then
    // calls chooseGroupFriendLabels().
    if (!_fits(_labelContacts(_friendLabelIds, proposed, false), {}, _chosenGroupIds())) {
        return std::nullopt;
    }
    // In the order of the entries, so that the request names them as the server listed them.
    QStringList ids;
    for (const KivGroupFriendLabel& entry : _groupFriendLabels) {
        if (const QString id = trim(entry.id); proposed.contains(id) && !ids.contains(id)) {
            ids.append(id);
        }
    }
    return ids;
}

bool ForwardSelection::chooseGroupFriendLabels(const QStringList& entryIds, const QList<KivContact>& members) {
    const QSet<QString> ids = trimmedSet(entryIds);
    if (ids.isEmpty()) {
        _groupFriendLabelIds.clear();
        _loadedMembers.clear();
        _refreshCatalog();
        _recalculate();
        return true;
    }
    // The new members replace those of earlier loads, so the proposal starts from the friend
    // labels alone. If those give 2 uids and the 3 members share one of them, the proposal holds
    // 4.
    QSet<QString> proposed = _labelContacts(_friendLabelIds, {}, false);
    addUidsOf(members, proposed);
    if (!_fits(proposed, {}, _chosenGroupIds())) {
        return false;
    }
    _groupFriendLabelIds = ids;
    _loadedMembers = members;
    _refreshCatalog();
    _recalculate();
    return true;
}

bool ForwardSelection::selectAllGroups() {
    QStringList ids = _chosenGroupIds();
    for (const KivGroup& group : _groups) {
        ids.append(trim(group.groupid));
    }
    // Tested as a whole before anything is added, so the groups are chosen all together or not at
    // all.
    if (!_fits(_labelContactIds, {}, ids)) {
        return false;
    }
    for (const QString& id : ids) {
        if (!id.isEmpty()) {
            _groupIds.insert(id);
        }
    }
    return true;
}

bool ForwardSelection::selectAllContacts(bool withGroups) {
    // The catalog already holds the loaded members that have a uid. Repeats do no harm, since
    // insert() ignores an id it knows.
    QStringList everyone = _catalogOrder;
    for (const KivContact& member : _loadedMembers) {
        everyone.append(trim(member.uid));
    }
    QStringList groupIds = _chosenGroupIds();
    if (withGroups) {
        for (const KivGroup& group : _groups) {
            groupIds.append(trim(group.groupid));
        }
    }
    if (!_fits(_labelContactIds, everyone, groupIds)) {
        return false;
    }
    for (const QString& uid : everyone) {
        if (!uid.isEmpty()) {
            // Stored as choices by hand, so these contacts stay chosen when a label is unchosen
            // later.
            _contactIds.insert(uid);
        }
    }
    if (withGroups) {
        for (const QString& id : groupIds) {
            if (!id.isEmpty()) {
                _groupIds.insert(id);
            }
        }
    }
    _recalculate();
    return true;
}

void ForwardSelection::clear() {
    _contactIds.clear();
    _groupIds.clear();
    _friendLabelIds.clear();
    _groupFriendLabelIds.clear();
    // The members go together with the entries they were loaded for, which also takes them out of
    // the catalog. The labels themselves stay and can be chosen again.
    _loadedMembers.clear();
    _refreshCatalog();
    _recalculate();
}

QList<KivContact> ForwardSelection::friendsToSend() const {
    QList<KivContact> friends;
    QSet<QString> taken;
    const auto add = [&](const QString& uid) {
        // An id without a catalog entry is passed over, as there is no contact to send to.
        if (const auto found = _catalog.constFind(uid); found != _catalog.cend() && !taken.contains(uid)) {
            taken.insert(uid);
            friends.append(*found);
        }
    };
    for (const QString& uid : _contactIds.order) {
        add(uid);
    }
    // Contacts from labels follow in catalog order, because the set that holds them has no order
    // of its own. With B and A chosen by hand and A and C through a label, the result is B, A, C.
    for (const QString& uid : _catalogOrder) {
        if (_labelContactIds.contains(uid)) {
            add(uid);
        }
    }
    return friends;
}

QList<KivGroup> ForwardSelection::groupsToSend() const {
    QList<KivGroup> chosen;
    QSet<QString> taken;
    // Follows the order of the group list, not the order of choosing, and takes a repeated id
    // once.
    for (const KivGroup& group : _groups) {
        if (const QString id = trim(group.groupid); _groupIds.contains(id) && !taken.contains(id)) {
            taken.insert(id);
            chosen.append(group);
        }
    }
    return chosen;
}

QSet<QString> ForwardSelection::_labelContacts(const QSet<QString>& friendLabelIds,
                                               const QSet<QString>& groupFriendLabelIds, bool withLoadedMembers) const {
    QSet<QString> uids;
    for (const KivFriendLabel& label : _friendLabels) {
        if (friendLabelIds.contains(trim(label.id))) {
            addUidsOf(label.contacts, uids);
        }
    }
    // Membership is recorded in two places, the label's own contacts and the label ids on each
    // contact. Both are read and the set merges them.
    if (!friendLabelIds.isEmpty()) {
        for (const KivContact& contact : _contacts) {
            for (const QString& labelId : contact.labelIds) {
                if (friendLabelIds.contains(trim(labelId)) && !isBlank(contact.uid)) {
                    uids.insert(trim(contact.uid));
                    break;
                }
            }
        }
    }
    for (const KivGroupFriendLabel& entry : _groupFriendLabels) {
        if (groupFriendLabelIds.contains(trim(entry.id))) {
            addUidsOf(entry.contacts, uids);
        }
    }
    // The loaded members carry no note of which entry they came from, so they count as a whole as
    // soon as one entry is given.
    if (withLoadedMembers && !groupFriendLabelIds.isEmpty()) {
        addUidsOf(_loadedMembers, uids);
    }
    return uids;
}

bool ForwardSelection::_fits(const QSet<QString>& labelContacts, const QStringList& extraUids,
                             const QStringList& groupIds) const {
    // Contacts chosen by hand are added here, so callers pass only what comes on top of them. The
    // group list, however, must be complete.
    return !exceedsChatTargetLimit(_contactIds.order + labelContacts.values() + extraUids, groupIds);
}

void ForwardSelection::_refreshCatalog() {
    _catalog.clear();
    _catalogOrder.clear();
    const auto put = [this](const KivContact& contact, bool replace) {
        const QString uid = trim(contact.uid);
        if (uid.isEmpty()) {
            return;
        }
        // The first appearance fixes a uid's place in the order, even if a later contact replaces
        // its data.
        if (!_catalog.contains(uid)) {
            _catalogOrder.append(uid);
        } else if (!replace) {
            return;
        }
        _catalog.insert(uid, contact);
    };
    // The user's own contacts go in first and take precedence; the other sources only fill gaps.
    // If uid 7 is both in this list and under a label, the entry from this list is kept.
    for (const KivContact& contact : _contacts) {
        put(contact, true);
    }
    for (const KivFriendLabel& label : _friendLabels) {
        for (const KivContact& contact : label.contacts) {
            put(contact, false);
        }
    }
    for (const KivGroupFriendLabel& entry : _groupFriendLabels) {
        for (const KivContact& contact : entry.contacts) {
            put(contact, false);
        }
    }
    for (const KivContact& contact : _loadedMembers) {
        put(contact, false);
    }
}

void ForwardSelection::_recalculate() {
    // Derived afresh from the chosen labels each time, so a contact under two labels stays chosen
    // until both are dropped.
    _labelContactIds = _labelContacts(_friendLabelIds, _groupFriendLabelIds, true);
}

} // namespace quorvia
