/*
 * Handles friend requests from sending to accepting or ignoring, and the upkeep of existing
 * friendships. Requests are kept in one map for all users, so the handlers narrow it to those
 * addressed to the caller, through `receivedRequests` for lists and `namedRequest` for a single
 * one. Making, accepting and ending friendships is left to `friends`, while ignoring a request and
 * setting a remark write to the stored record directly.
 */
#include "standin/chat/endpoints/endpoints.h"
#include "standin/chat/state/wire.h"

#include <algorithm>

namespace standin::chat {
namespace {

// Prepending reverses the map's order, so the request walked last comes first. The pointers lead
// into `state` and are meant for use within the same request.
QList<const FriendRequest*> receivedRequests(const ChatState& state, Id uid) {
    QList<const FriendRequest*> newestFirst;
    for (const auto& [id, request] : state.friendRequests) {
        if (request.to == uid) {
            newestFirst.prepend(&request);
        }
    }
    return newestFirst;
}

FriendRequest& namedRequest(ChatState& state, const Call& call) {
    const auto found = state.friendRequests.find(call.number("applyid"));
    // A request addressed to somebody else gets the same answer as an unknown id, so a caller
    // can't tell the two apart. The sender can't act on it either.
    require(found != state.friendRequests.end() && found->second.to == call.userId(), "好友申请不存在");
    return found->second;
}

QJsonValue requests(Services& chat, const Call& call) {
    return wire::array(receivedRequests(chat.state, call.userId()), [&](const FriendRequest* request) {
        // The nick and avatar are read from the account now, so the list shows the sender's
        // present profile, not the one at the time of the request.
        const Account& sender = chat.state.person(request->from);
        return QJsonObject{{"id", request->id},
                           {"uid", request->from},
                           {"nick", sender.nick},
                           {"avatar", sender.avatar},
                           {"greet", request->greeting},
                           {"status", int(request->status)},
                           {"createtime", wire::dateTime(request->time)}};
    });
}

QJsonValue pendingCount(Services& chat, const Call& call) {
    // The cast selects one `QJsonValue` constructor. The count may be a `long` on some platforms,
    // which would be ambiguous between the overloads.
    return qint64(
        std::ranges::count(receivedRequests(chat.state, call.userId()), Decision::Pending, &FriendRequest::status));
}

QJsonValue sendRequest(Services& chat, const Call& call) {
    // A curfew stops both sending and accepting, with its own notice as the message. Ignoring a
    // request or removing a friend stays possible.
    require(!chat.state.curfew.active, chat.state.curfew.notice);
    if (call.has("groupid")) {
        const Group& group = joinedGroup(chat.state, call);
        // Applies only when the request names a group. Its managers may befriend members even
        // where plain members may not. Looking up the caller with `at` relies on `joinedGroup`
        // having established the membership.
        require(group.membersMayBefriend || group.members.at(call.userId()).manages(), "该群不允许成员互加好友");
    }
    chat.friends.request(call.userId(), call.number("touid"), call.textOr("greet"), call.textOr("toremarkname"));
    return {};
}

QJsonValue accept(Services& chat, const Call& call) {
    require(!chat.state.curfew.active, chat.state.curfew.notice);
    chat.friends.accept(namedRequest(chat.state, call), call.textOr("remarkname"));
    return {};
}

QJsonValue ignore(Services& chat, const Call& call) {
    FriendRequest& request = namedRequest(chat.state, call);
    // Without this check, ignoring a request that was already accepted would mark it as declined.
    require(request.status == Decision::Pending, "该申请已处理");
    request.status = Decision::Declined;
    return {};
}

QJsonValue remove(Services& chat, const Call& call) {
    chat.friends.remove(actorOf(call), call.number("touid"));
    return {};
}

QJsonValue setRemark(Services& chat, const Call& call) {
    // `friendship` answers the stored record, so the assignment changes it in place. Leaving out
    // "remarkname" stores an empty remark, which is how one is cleared.
    chat.friends.friendship(call.userId(), call.number("frienduid")).remark = call.textOr("remarkname");
    chat.state.touch(call.userId());
    return {};
}

QJsonValue isFriend(Services& chat, const Call& call) {
    return wire::flag(chat.state.areFriends(call.userId(), call.number("touid")));
}

} // namespace

Endpoints friendEndpoints() {
    return {
        {Verb::Get, "/chat/applyList.tio_x", requests},
        {Verb::Get, "/chat/applyData.tio_x", pendingCount},
        {Verb::Post, "/chat/friendApply.tio_x", sendRequest},
        {Verb::Post, "/chat/dealApply.tio_x", accept},
        {Verb::Post, "/friend/ignoreApply.tio_x", ignore},
        {Verb::Post, "/chat/delFriend.tio_x", remove},
        {Verb::Post, "/friend/modifyRemarkname.tio_x", setRemark},
        {Verb::Get, "/chat/isFriend.tio_x", isFriend},
    };
}

} // namespace standin::chat
