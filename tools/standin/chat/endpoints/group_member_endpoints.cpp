/*
 * Creates and dissolves groups and moves people in and out of them. The handlers check the
 * caller's standing and the chosen people, then leave the change itself to the group service.
 * Bringing people in has two routes with a shared entry check: a direct invitation, and an
 * application for groups that review newcomers. Changing a role or removing someone also requires
 * that the caller outranks the person.
 */
#include "standin/chat/endpoints/endpoints.h"
#include "standin/chat/state/wire.h"

namespace standin::chat {
namespace {

constexpr qint64 kMemberPageSize = 100;

// Reads a list of ids from the named field and refuses an empty one, so callers can count on at
// least one person.
QList<Id> chosenPeople(const Call& call, const QString& field) {
    const QList<Id> uids = call.ids(field);
    require(!uids.isEmpty(), "请选择成员");
    return uids;
}

QJsonValue create(Services& chat, const Call& call) {
    const QList<Id> members = chosenPeople(call, "uidList");
    // Everyone is checked before the group exists, so an unknown person does not leave a half-made
    // group behind.
    for (const Id uid : members) {
        chat.state.requirePerson(uid);
    }
    const Group& group = chat.groups.create(call.userId(), members, call.textOr("name"));
    chat.groups.note(group, call.userId(), "create", chat.state.nicksOf(members));
    return wire::group(group, call.userId());
}

QJsonValue members(Services& chat, const Call& call) {
    const Group& group = joinedGroup(chat.state, call);
    const QString key = call.textOr("searchkey");
    QList<Id> uids;
    for (const auto& [uid, member] : group.members) {
        // The filter runs before paging, so page numbers count matches, not members. An empty key
        // keeps everyone.
        if (key.isEmpty() || chat.state.matches(call.userId(), uid, key)) {
            uids.append(uid);
        }
    }
    return wire::page(uids, pageNumber(call), kMemberPageSize,
                      [&](Id uid) { return wire::member(chat.state, group, uid); });
}

QJsonValue inviteCandidates(Services& chat, const Call& call) {
    const Group& group = joinedGroup(chat.state, call);
    QList<Id> uids = chat.state.friendsOf(call.userId(), call.textOr("searchkey"));
    // Friends who are in the group already cannot be invited again, so they are left out.
    uids.removeIf([&](Id uid) { return group.has(uid); });
    return wire::contacts(chat.state, call.userId(), uids);
}

/// The group, if the caller may bring people into it.
Group& invitingGroup(ChatState& state, const Call& call) {
    Group& group = joinedGroup(state, call);
    // The lookup with at() needs the caller to be a member, which is why the group comes from
    // joinedGroup.
    require(group.membersMayInvite || group.members.at(call.userId()).manages(), "只有群主或管理员可以邀请成员");
    return group;
}

QJsonValue invite(Services& chat, const Call& call) {
    Group& group = invitingGroup(chat.state, call);
    // A plain member of a reviewing group is turned away here and has to use applyToInvite, even
    // if members may invite. Managers pass both checks.
    require(!group.joinNeedsReview || group.members.at(call.userId()).manages(), "该群已开启审核，请提交入群申请");
    chat.groups.invite(group, call.userId(), chosenPeople(call, "uids"));
    return {};
}

QJsonValue applyToInvite(Services& chat, const Call& call) {
    // The caller is the source and the chosen people are the applicants, unlike in a join from
    // outside, where the caller is the applicant.
    chat.groups.apply(invitingGroup(chat.state, call), {.source = call.userId(),
                                                        .kind = JoinSource::Invitation,
                                                        .applicants = chosenPeople(call, "uids"),
                                                        .message = call.textOr("applymsg")});
    return {};
}

QJsonValue setRole(Services& chat, const Call& call) {
    Group& group = chat.state.ownedGroup(call.userId(), call.number("groupid"));
    requireOutranks(group, call.userId(), call.number("uid"));
    // Only these two roles are accepted, so ownership cannot be handed over this way.
    chat.groups.setRole(group, call.number("uid"), choice(call, "grouprole", {Role::Member, Role::Manager}));
    return {};
}

QJsonValue kick(Services& chat, const Call& call) {
    Group& group = managedGroup(chat.state, call);
    const QList<Id> uids = chosenPeople(call, "uids");
    // All ranks are checked before anyone is removed: if the second of three people is not
    // outranked, the first stays too.
    for (const Id uid : uids) {
        requireOutranks(group, call.userId(), uid);
    }
    chat.groups.kick(group, call.userId(), uids);
    return {};
}

QJsonValue leave(Services& chat, const Call& call) {
    chat.groups.leave(joinedGroup(chat.state, call), call.userId());
    return {};
}

QJsonValue dissolve(Services& chat, const Call& call) {
    // Asks for the owner, where most changes to members settle for a manager.
    chat.groups.dissolve(chat.state.ownedGroup(call.userId(), call.number("groupid")));
    return {};
}

} // namespace

Endpoints groupMemberEndpoints() {
    return {
        {Verb::Post, "/chat/createGroup.tio_x", create},
        {Verb::Get, "/chat/groupUserList.tio_x", members},
        {Verb::Get, "/chat/applyGroupFdList.tio_x", inviteCandidates},
        {Verb::Post, "/chat/joinGroup.tio_x", invite},
        {Verb::Post, "/chat/joinGroupApply.tio_x", applyToInvite},
        {Verb::Post, "/group/manager.tio_x", setRole},
        {Verb::Post, "/chat/kickGroup.tio_x", kick},
        {Verb::Post, "/chat/leaveGroup.tio_x", leave},
        {Verb::Post, "/chat/delGroup.tio_x", dissolve},
    };
}

} // namespace standin::chat
