/*
 * Finds the chat service's records and creates some of them on demand. Mailboxes, links and
 * one-to-one threads come into being when first asked for, whereas groups must already exist. A
 * conversation has one shared thread and a separate link per user, which points to that thread and
 * holds the user's own view of it. The group lookups build on one another, each adding a condition
 * that is refused with its own text.
 */
#include "standin/chat/state/chat_state.h"

#include <algorithm>
#include <tuple>

namespace standin::chat {

const Account& ChatState::person(Id uid) const {
    // Static, because callers get a reference that must outlive the call.
    static const Account kGone{.nick = "已注销用户"};
    const Account* account = _world.findAccount(uid);
    return account ? *account : kGone;
}

QList<Id> ChatState::friendsOf(Id uid, const QString& key) {
    QList<Id> result;
    for (const auto& [other, friendship] : mailbox(uid).friends) {
        if (key.isEmpty() || matches(uid, other, key)) {
            result.append(other);
        }
    }
    return result;
}

bool ChatState::matches(Id viewer, Id uid, const QString& key) {
    return person(uid).nick.contains(key, Qt::CaseInsensitive) || QString::number(uid).contains(key) ||
           nameFor(viewer, toUser(uid)).contains(key, Qt::CaseInsensitive);
}

Group* ChatState::findGroup(Id groupId) {
    const auto found = groups.find(groupId);
    return found == groups.end() ? nullptr : &found->second;
}

Group& ChatState::group(Id groupId) {
    Group* group = findGroup(groupId);
    require(group != nullptr, "该群组不存在");
    // A dissolved group stays in `groups`, so `findGroup` still returns it; it is refused only
    // from here on.
    require(!group->dissolved, "本群已解散");
    return *group;
}

Group& ChatState::joinedGroup(Id uid, Id groupId) {
    Group& found = group(groupId);
    require(found.has(uid), "你不在群组成员里");
    return found;
}

Group& ChatState::managedGroup(Id uid, Id groupId) {
    Group& found = joinedGroup(uid, groupId);
    // `at` cannot fail here, because `joinedGroup` has already established the membership.
    require(found.members.at(uid).manages(), "只有群主或管理员可以操作");
    return found;
}

Group& ChatState::ownedGroup(Id uid, Id groupId) {
    Group& found = joinedGroup(uid, groupId);
    require(found.owner == uid, "只有群主可以操作");
    return found;
}

QList<Group*> ChatState::groupsOf(Id uid) {
    QList<Group*> result;
    for (auto& [id, group] : groups) {
        if (!group.dissolved && group.has(uid)) {
            result.append(&group);
        }
    }
    return result;
}

Link& ChatState::link(Id uid, Target target) {
    Mailbox& box = mailbox(uid);
    if (const auto found = box.links.find(target); found != box.links.end()) {
        return found->second;
    }
    Thread& shared = thread(uid, target);
    // Group 42 gets the link id -42 in every mailbox, while a one-to-one link takes a fresh
    // positive id. The sign is what `linkById` goes by.
    const Id id = target.isGroup ? -target.id : nextId();
    box.targetByLinkId.insert(id, target);
    // A new link starts with everything already in the thread marked as read.
    return box.links[target] = {
               .id = id, .owner = uid, .target = target, .thread = &shared, .readUpTo = shared.lastMid()};
}

Link& ChatState::linkById(Id uid, Id linkId) {
    if (linkId < 0) {
        // Link id -42 leads to group 42. Membership is checked on each use, and the link need not
        // exist beforehand.
        return link(uid, toGroup(joinedGroup(uid, -linkId).id));
    }
    const QHash<Id, Target>& targets = mailbox(uid).targetByLinkId;
    require(targets.contains(linkId), "会话不存在");
    return link(uid, targets.value(linkId));
}

void ChatState::dropLink(Id uid, Target target) {
    Mailbox& box = mailbox(uid);
    // `extract` keeps the removed link alive long enough to read its id, so both maps lose the
    // entry together. The thread stays, and a later one-to-one link to the same person gets a new
    // id.
    if (const auto entry = box.links.extract(target)) {
        box.targetByLinkId.remove(entry.mapped().id);
        ++box.indexVersion;
    }
}

QList<const Link*> ChatState::conversationList(Id uid) {
    QList<const Link*> listed;
    for (const auto& [target, link] : mailbox(uid).links) {
        if (link.listed) {
            listed.append(&link);
        }
    }
    // Tuples compare from left to right in descending order: a pinned link active at 100 precedes
    // an unpinned one active at 900. The newest message and then the link id settle ties, which
    // keeps the order stable between calls.
    std::ranges::sort(listed, std::greater{}, [](const Link* link) {
        return std::tuple(link->pinned, link->activeAt, link->thread->lastMid(), link->id);
    });
    return listed;
}

QString ChatState::indexVersion(Id uid) {
    // Names and pictures belong to the accounts, which change without a word to the chat service.
    size_t profiles = 0;
    // The hash covers only listed one-to-one links, so a change to a group shows through the
    // counter alone. Without such links, a counter of 4 gives "4-0".
    for (const auto& [target, link] : mailbox(uid).links) {
        if (!target.isGroup && link.listed) {
            profiles = qHashMulti(profiles, person(target.id).nick, person(target.id).avatar);
        }
    }
    return QString("%1-%2").arg(mailbox(uid).indexVersion).arg(profiles, 0, 16);
}

Thread& ChatState::thread(Id uid, Target target) {
    // Sorting the two ids gives both sides the same key: 7 writing to 3 and 3 writing to 7 both
    // use (3, 7). An unknown group makes `at` throw.
    return target.isGroup ? groups.at(target.id).thread : _pairThreads[std::minmax(uid, target.id)];
}

QList<Link*> ChatState::linksOf(Id uid, Target target) {
    QList<Link*> links;
    if (target.isGroup) {
        for (const auto& [member, record] : groups.at(target.id).members) {
            // Members who have no link yet get one here.
            links.append(&link(member, target));
        }
        return links;
    }
    links.append(&link(uid, target));
    // In a conversation with oneself both sides are the same link, which must not be listed twice.
    if (target.id != uid) {
        links.append(&link(target.id, toUser(uid)));
    }
    return links;
}

QString ChatState::nameFor(Id viewer, Target target) {
    if (target.isGroup) {
        return groups.at(target.id).name;
    }
    const auto& friends = mailbox(viewer).friends;
    const auto found = friends.find(target.id);
    // An empty remark counts as none.
    return found == friends.end() || found->second.remark.isEmpty() ? person(target.id).nick : found->second.remark;
}

QString ChatState::nicksOf(const QList<Id>& uids) const {
    QStringList nicks;
    for (const Id uid : uids) {
        nicks.append(person(uid).nick);
    }
    return nicks.join("、");
}

} // namespace standin::chat
