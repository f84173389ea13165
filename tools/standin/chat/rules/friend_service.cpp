/*
 * Turns friend requests into friendships and ends them again, a friendship being two entries, one
 * in each user's mailbox. `request` stores a pending entry, `accept` settles it and has `befriend`
 * write both sides, and `remove` erases them. Remarks and labels sit on one side's entry, so the
 * order of the ids given to `friendship` decides whose view changes.
 */
#include "standin/chat/rules/friend_service.h"

#include <algorithm>
#include <ranges>

namespace standin::chat {
namespace {

constexpr int kRequestArrived = 30;
constexpr int kHomeChanged = 31;
constexpr int kFriendshipEnded = 5;

} // namespace

void FriendService::befriend(Id first, Id second) {
    // An entry that exists already keeps its remark and labels, so befriending the same two again
    // changes nothing.
    _state.mailbox(first).friends.try_emplace(second);
    _state.mailbox(second).friends.try_emplace(first);
}

FriendRequest& FriendService::request(Id from, Id to, const QString& greeting, const QString& remark) {
    _state.requirePerson(to);
    require(from != to, "不能添加自己为好友");
    require(!_state.areFriends(from, to), "对方已是你好友");
    // Only a pending request in the same direction counts as a repeat. A settled one, or one that
    // the other person sent, does not block a new request.
    const bool repeated = std::ranges::any_of(_state.friendRequests, [&](const auto& entry) {
        return entry.second.from == from && entry.second.to == to && entry.second.status == Decision::Pending;
    });
    require(!repeated, "请勿重复申请，等待对方处理即可");
    const Id id = _state.nextId();
    _connections.push(to, Command::UserEvent, {{"code", kRequestArrived}});
    return _state.friendRequests[id] = {
               .id = id, .from = from, .to = to, .greeting = greeting, .remark = remark, .time = _state.now()};
}

void FriendService::accept(FriendRequest& request, const QString& remark) {
    require(request.status == Decision::Pending, "该申请已处理");
    request.status = Decision::Accepted;
    // Has to come before the remarks, because `friendship` refuses two people who are not friends
    // yet.
    befriend(request.from, request.to);
    friendship(request.from, request.to).remark = request.remark;
    friendship(request.to, request.from).remark = remark;
    _messenger.post(request.to, toUser(request.from),
                    {.content = "你们已经是好友，现在可以开始聊天了", .system = true});
    for (const Id uid : {request.from, request.to}) {
        _connections.push(uid, Command::UserEvent, {{"code", kHomeChanged}});
    }
}

void FriendService::remove(const Actor& actor, Id other) {
    // Called for its refusal alone: it stops a stranger's removal before anything is changed.
    friendship(actor.uid, other);
    for (Link* link : _state.linksOf(actor.uid, toUser(other))) {
        // Each link is seen from its owner's side, so its target is the friend whom that owner
        // loses.
        _state.mailbox(link->owner).friends.erase(link->target.id);
        link->listed = false;
        link->unread = 0;
        _state.touch(link->owner);
        _connections.push(link->owner, Command::MessageOperation,
                          {{"oper", kFriendshipEnded}, {"chatlinkid", link->id}}, actor.session);
    }
    _messenger.clear(actor, toUser(other));
}

Id FriendService::addLabel(Id uid, const QString& name, const QList<Id>& friends) {
    std::map<Id, QString>& labels = _state.mailbox(uid).labels;
    require(!name.isEmpty(), "分组名称不能为空");
    require(std::ranges::none_of(labels, [&](const auto& entry) { return entry.second == name; }), "分组名称已存在");
    const Id id = _state.nextId();
    labels[id] = name;
    for (const Id other : friends) {
        friendship(uid, other).labels.insert(id);
    }
    return id;
}

Friendship& FriendService::friendship(Id uid, Id other) {
    require(_state.areFriends(uid, other), "对方不是你的好友");
    return _state.mailbox(uid).friends.at(other);
}

} // namespace standin::chat
