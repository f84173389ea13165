/*
 * Manages the labels by which a user sorts friends, and offers the user's groups as if they were
 * labels. A label's name is kept in the user's mailbox, while each friendship holds the ids of its
 * labels, so the friends under a label are found by filtering the friend list. Group labels are
 * not stored at all: their friends are worked out from the group members on each request.
 */
#include "standin/chat/endpoints/endpoints.h"
#include "standin/chat/state/wire.h"

#include <algorithm>

namespace standin::chat {
namespace {

// Returns the id only if the label is the caller's own, as labels are looked up in the caller's
// mailbox.
Id namedLabel(ChatState& state, const Call& call) {
    require(state.mailbox(call.userId()).labels.contains(call.number("labelid")), "分组不存在");
    return call.number("labelid");
}

QJsonArray labelled(Services& chat, const Call& call, Id label) {
    QList<Id> uids = chat.state.friendsOf(call.userId(), call.textOr("searchkey"));
    uids.removeIf([&](Id uid) { return !chat.friends.friendship(call.userId(), uid).labels.contains(label); });
    return wire::contacts(chat.state, call.userId(), uids);
}

QJsonValue labels(Services& chat, const Call& call) {
    return wire::array(chat.state.mailbox(call.userId()).labels, [&](const auto& entry) {
        // The search key narrows this list, and "num" counts what is left: five friends under a
        // label with two matches give 2.
        const QJsonArray friends = labelled(chat, call, entry.first);
        return QJsonObject{
            {"id", entry.first}, {"labelname", entry.second}, {"num", friends.size()}, {"friendList", friends}};
    });
}

QJsonValue members(Services& chat, const Call& call) {
    return QJsonObject{{"fdList", labelled(chat, call, namedLabel(chat.state, call))}};
}

QJsonValue create(Services& chat, const Call& call) {
    return QJsonObject{{"id", chat.friends.addLabel(call.userId(), call.textOr("labelname"))}};
}

QJsonValue remove(Services& chat, const Call& call) {
    Mailbox& box = chat.state.mailbox(call.userId());
    for (const Id label : call.ids("labelids")) {
        box.labels.erase(label);
        // The ids have to go from the friendships as well, or they would point to a label that no
        // longer exists. An unknown label passes without an error, since erasing a missing key
        // does nothing.
        for (auto& [uid, friendship] : box.friends) {
            friendship.labels.erase(label);
        }
    }
    return {};
}

QJsonValue attach(Services& chat, const Call& call) {
    for (const Id uid : call.ids("uids")) {
        // Attaching a label that the friend already has changes nothing.
        chat.friends.friendship(call.userId(), uid).labels.insert(namedLabel(chat.state, call));
    }
    return {};
}

QJsonValue detach(Services& chat, const Call& call) {
    for (const Id uid : call.ids("uids")) {
        chat.friends.friendship(call.userId(), uid).labels.erase(namedLabel(chat.state, call));
    }
    return {};
}

// Keeps a friend who is in at least one of the groups and lists that friend once, however many
// groups are shared. With no groups the result is empty, because none_of holds for an empty range.
QJsonArray friendsIn(ChatState& state, Id viewer, const QList<Group*>& groups) {
    QList<Id> uids = state.friendsOf(viewer);
    uids.removeIf(
        [&](Id uid) { return std::ranges::none_of(groups, [&](const Group* group) { return group->has(uid); }); });
    return wire::contacts(state, viewer, uids);
}

QJsonValue groupsAsLabels(Services& chat, const Call& call) {
    return wire::array(chat.state.groupsOf(call.userId()), [&](Group* group) {
        QJsonObject entry{{"id", group->id}, {"name", group->name}};
        // Compact replies skip the friend lists and with them a pass over all friends for each
        // group.
        if (call.numberOr("compact") != 1) {
            entry["fdList"] = friendsIn(chat.state, call.userId(), {group});
        }
        return entry;
    });
}

QJsonValue friendsInGroups(Services& chat, const Call& call) {
    const QList<Id> wanted = call.ids("groupids");
    QList<Group*> groups = chat.state.groupsOf(call.userId());
    // Starts from the caller's own groups, so an id of a group the caller is not in is ignored:
    // asking for 7 and 9 as a member of 7 alone gives the friends in 7.
    groups.removeIf([&](const Group* group) { return !wanted.contains(group->id); });
    return QJsonObject{{"fdList", friendsIn(chat.state, call.userId(), groups)}};
}

} // namespace

Endpoints labelEndpoints() {
    return {
        {Verb::Get, "/friend/labelList.tio_x", labels},
        {Verb::Post, "/friend/searchLabelUser.tio_x", members},
        {Verb::Post, "/friend/addLabel.tio_x", create},
        {Verb::Post, "/friend/delLabel.tio_x", remove},
        {Verb::Post, "/friend/addLabelForFriend.tio_x", attach},
        {Verb::Post, "/friend/delLabelForFriend.tio_x", detach},
        {Verb::Get, "/friend/groupLabelFriendList.tio_x", groupsAsLabels},
        {Verb::Get, "/friend/groupLabelFriendMembers.tio_x", friendsInGroups},
    };
}

} // namespace standin::chat
