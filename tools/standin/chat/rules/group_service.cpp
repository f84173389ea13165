/*
 * Changes groups and informs people in two ways: the `_tell` helpers push packets, and `note`
 * posts a system line into the conversation. People enter through `add` and go out through
 * `_remove`, which keep the member map, the user's link and the packet in step. The broadcasts
 * walk the member map as it stands, so the order of a change and its announcement decides who
 * hears of it and what they are told.
 */
#include "standin/chat/rules/group_service.h"

#include "standin/chat/state/wire.h"

#include <algorithm>

namespace standin::chat {
namespace {

constexpr Id kFirstGroupNumber = 86001001;

/// The plain wording of the system lines, for the conversation list: "{actor}" does something to "{subject}".
const QHash<QString, QString> kLines{
    {"create", "{actor} 邀请 {subject} 加入了群聊"},
    {"join", "{actor} 邀请 {subject} 加入了群聊"},
    {"selfjoin", "{actor} 加入了群聊"},
    {"leave", "{actor} 退出了群聊"},
    {"ownerleave", "{actor} 退出了群聊，{subject} 自动成为群主"},
    {"operkick", "{actor} 将 {subject} 移出了群聊"},
    {"applyopen", "{actor} 开启了群邀请开关"},
    {"applyclose", "{actor} 关闭了群邀请开关"},
    {"reviewopen", "{actor} 开启了群审核开关"},
    {"reviewclose", "{actor} 关闭了群审核开关"},
    {"addnotice", "{actor} 添加了群公告：{subject}"},
    {"updatenotice", "{actor} 修改了群公告：{subject}"},
    {"delnotice", "{actor} 删除了群公告：{subject}"},
    {"updatename", "{actor} 修改了群名称：{subject}"},
    {"forbidden", "{subject} 已被禁言"},
    {"cancelforbidden", "{subject} 已被解除禁言"},
    {"groupnoticerollopen", "{actor} 开启了群公告滚动"},
    {"groupnoticerollclose", "{actor} 关闭了群公告滚动"},
};

// Takes the first member who manages, else the first member. The group must not be empty, since
// the iterator is dereferenced unchecked; `leave` sees to that by dissolving a group of one.
Id successorIn(const Group& group) {
    const auto manager = std::ranges::find_if(group.members, [](const auto& entry) { return entry.second.manages(); });
    return (manager == group.members.end() ? group.members.begin() : manager)->first;
}

} // namespace

Group& GroupService::create(Id owner, const QList<Id>& members, const QString& name) {
    // The number counts the groups stored before this one: with two there, the third gets
    // 86001003. A made-up name uses the owner and the first two members.
    Group made{.id = _state.nextId(),
               .number = QString::number(kFirstGroupNumber + _state.groups.size()),
               .name = name.isEmpty() ? _state.nicksOf((QList{owner} + members).mid(0, 3)) : name,
               .owner = owner};
    // Makes room for the members and the owner, or `add` would refuse a large group: 600 members
    // need at least 601 places.
    made.capacity = std::max<int>(made.capacity, members.size() + 1);
    Group& group = _state.groups[made.id] = made;
    // The owner goes in like everyone else and gets the role because `group.owner` is already set.
    add(group, QList{owner} + members);
    return group;
}

// Checks everyone before it changes anything, so one unknown person or a lack of room leaves the
// group as it was. Duplicates and present members take no place: 98 members and a list of three
// with one already in make 100, which a capacity of 100 admits.
QList<Id> GroupService::add(Group& group, const QList<Id>& uids) {
    QList<Id> added;
    QSet<Id> seen;
    for (const Id uid : uids) {
        _state.requirePerson(uid);
        if (!group.has(uid) && !seen.contains(uid)) {
            seen.insert(uid);
            added.append(uid);
        }
    }
    require(std::ssize(group.members) + added.size() <= group.capacity, "群成员已达上限");
    for (const Id uid : added) {
        group.members[uid] = {.role = uid == group.owner ? Role::Owner : Role::Member};
        _messenger.activate(uid, toGroup(group.id));
    }
    // A loop of its own, so that the packets go out once all newcomers are members and have their
    // links; the packet for a join is built from the link.
    for (const Id uid : added) {
        _tell(group, uid, Event::Joined);
    }
    return added;
}

void GroupService::invite(Group& group, Id inviter, const QList<Id>& uids) {
    const QList<Id> added = add(group, uids);
    if (!added.isEmpty()) {
        // Compares those really added, not those asked for: if the inviter is the only newcomer,
        // the line says that he joined by himself.
        note(group, inviter, added == QList{inviter} ? QString("selfjoin") : QString("join"), _state.nicksOf(added));
    }
}

void GroupService::kick(Group& group, Id actor, const QList<Id>& uids) {
    for (const Id uid : uids) {
        _remove(group, uid, Event::Removed, actor);
    }
    // Posted after the removals, as the lines in `leave` are. There the sender is no longer a
    // member, which `post` allows because it does not check the right to send.
    note(group, actor, "operkick", _state.nicksOf(uids));
}

void GroupService::leave(Group& group, Id uid) {
    if (group.members.size() == 1) {
        dissolve(group);
        return;
    }
    _remove(group, uid, Event::Left, uid);
    if (uid != group.owner) {
        note(group, uid, "leave");
        return;
    }
    // The leaver is out of the map by now and cannot be chosen again. The owner is set before
    // `setRole` announces the change, so that the packets are built from the new state.
    group.owner = successorIn(group);
    setRole(group, group.owner, Role::Owner);
    note(group, uid, "ownerleave", _state.person(group.owner).nick);
}

void GroupService::dissolve(Group& group) {
    group.dissolved = true;
    // Takes the first member anew each time, because `_remove` erases the entry and would
    // invalidate an iterator held across the call.
    while (!group.members.empty()) {
        _remove(group, group.members.begin()->first, Event::Dissolved, group.owner);
    }
}

void GroupService::setRole(Group& group, Id uid, Role role) {
    // `at` throws for someone who is not a member, so callers must pass a member.
    group.members.at(uid).role = role;
    announceChange(group);
}

void GroupService::muteMember(Group& group, Id actor, Id uid, Mute mute, int seconds) {
    Member& member = group.members.at(uid);
    member.mute = mute;
    member.muteSeconds = seconds;
    member.mutedAt = _state.now();
    _tellMute(group, {{"touid", uid}, {"openforbidden", wire::flag(mute != Mute::None)}});
    note(group, actor, mute == Mute::None ? QString("cancelforbidden") : QString("forbidden"), _state.person(uid).nick);
}

void GroupService::muteAll(Group& group, bool muted) {
    group.allMuted = muted;
    _tellMute(group, {{"openforbidden", wire::flag(muted)}});
}

void GroupService::suspend(Group& group, bool suspended) {
    group.suspended = suspended;
    _tellMembers(group, Event::Suspension);
}

JoinApplication& GroupService::apply(Group& group, JoinApplication application) {
    // Id, group and time are set here whatever the caller filled in; the other fields are kept.
    application.id = _state.nextId();
    application.groupId = group.id;
    application.time = _state.now();
    JoinApplication& stored = _state.joinApplications[application.id] = application;
    _tellManagers(group, Event::Applications);
    return stored;
}

void GroupService::decide(JoinApplication& application, bool approved) {
    require(application.status == Decision::Pending, "该申请已处理");
    Group& group = _state.group(application.groupId);
    if (approved) {
        // Runs before the status changes: if the group is full, the refusal leaves the application
        // pending and it can be decided again.
        invite(group, application.source, application.applicants);
    }
    application.status = approved ? Decision::Accepted : Decision::Declined;
    _tellManagers(group, Event::Applications);
}

void GroupService::announceChange(const Group& group) {
    _tellMembers(group, Event::Changed);
}

void GroupService::note(const Group& group, Id actor, const QString& key, const QString& subject) {
    _messenger.post(actor, toGroup(group.id), groupNote(_state.person(actor).nick, key, subject));
}

// `uid` must stay a copy, since `dissolve` passes the key of the very entry erased here. The link
// is gone before the packet is built, so the events used here must not need it.
void GroupService::_remove(Group& group, Id uid, Event event, Id actor) {
    group.members.erase(uid);
    _state.dropLink(uid, toGroup(group.id));
    _tell(group, uid, event, actor);
}

void GroupService::_tell(const Group& group, Id uid, Event event, Id actor) {
    // Comes before the online check, so the change is marked for people who are offline too.
    _state.touch(uid);
    if (!_connections.isOnline(uid)) {
        return;
    }
    const QJsonObject items = event == Event::Joined ? wire::conversation(_state, _state.link(uid, toGroup(group.id)))
                                                     : wire::groupConversation(group, uid);
    QJsonObject body{{"oper", int(event)}, {"g", group.id}, {"t", _state.now()}, {"chatItems", items}};
    // Zero stands for no actor, and the field is then left out.
    if (actor != 0) {
        body["uid"] = actor;
    }
    _connections.push(uid, Command::GroupSync, body);
}

void GroupService::_tellMembers(const Group& group, Event event) {
    for (const auto& [uid, member] : group.members) {
        _tell(group, uid, event);
    }
}

void GroupService::_tellManagers(const Group& group, Event event) {
    for (const auto& [uid, member] : group.members) {
        if (member.manages()) {
            _tell(group, uid, event);
        }
    }
}

// Goes to all members, not just the muted one. A body with `touid` concerns that member, and one
// without it the whole group.
void GroupService::_tellMute(const Group& group, QJsonObject body) {
    body["groupid"] = group.id;
    for (const auto& [uid, member] : group.members) {
        _state.touch(uid);
        _connections.push(uid, Command::GroupMute, body);
    }
}

Draft groupNote(const QString& actorNick, const QString& key, const QString& subject) {
    // A key without wording falls back to the bare subject. "updatename" by Ann with the subject
    // Tea gives "Ann 修改了群名称：Tea"; the extra fields carry the same parts separately.
    return {.content = kLines.value(key, subject).replace("{actor}", actorNick).replace("{subject}", subject),
            .extra = {{"sysmsgkey", key}, {"opernick", actorNick}, {"tonicks", subject}},
            .system = true};
}

} // namespace standin::chat
