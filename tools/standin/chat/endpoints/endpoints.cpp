/*
 * Registers the routes of each endpoint family with the router and holds the parameter readers the
 * families share. A request passes through the wrapper made in `addEndpoints`, which runs the
 * handler and puts its value into a successful reply; a `Refusal` thrown on the way skips that
 * step. The `named…` and group helpers resolve ids on behalf of the caller, so handlers don't look
 * them up themselves.
 */
#include "standin/chat/endpoints/endpoints.h"

#include <algorithm>

namespace standin::chat {

void addEndpoints(Router& router, Services& chat) {
    const Router::Scope api = router.api();
    for (const auto family :
         {broadcastEndpoints, conversationEndpoints, favoriteEndpoints, friendEndpoints, groupImportEndpoints,
          groupJoinEndpoints, groupMemberEndpoints, groupSettingsEndpoints, labelEndpoints, mediaEndpoints,
          messageEndpoints, peopleEndpoints, sessionEndpoints, reportEndpoints}) {
        for (const Route& route : family()) {
            // The handler is copied because the list of routes is gone after the loop. The
            // services are held by reference and must outlive the router's use of them.
            const Endpoint endpoint = [&chat, handler = route.handler](const Call& call) {
                return Reply::ok(handler(chat, call));
            };
            if (route.verb == Verb::Get) {
                api.get(route.path, endpoint);
            } else {
                api.post(route.path, endpoint);
            }
        }
    }
}

Endpoints withSuffixedTwins(const Endpoints& routes) {
    Endpoints both = routes;
    for (const Route& route : routes) {
        both.append({route.verb, route.path + ".tio_x", route.handler});
    }
    return both;
}

Actor actorOf(const Call& call) {
    return {.uid = call.userId(), .session = call.session().token};
}

bool isOn(const Call& call, const QString& field) {
    // A missing field or any other number, such as 3, refuses the request and doesn't count as
    // off.
    return choice(call, field, {0, 1, 2}) == 1;
}

qint64 pageNumber(const Call& call) {
    // Together with the largest page size of 100, the upper bound keeps page times size within
    // 100,000,000, which fits in 32 bits.
    return std::clamp<qint64>(call.numberOr("pageNumber", 1), 1, 1'000'000);
}

qint64 pageSize(const Call& call, qint64 usual) {
    return std::clamp<qint64>(call.numberOr("pageSize", usual), 1, 100);
}

Link& namedLink(ChatState& state, const Call& call) {
    return state.linkById(call.userId(), call.number("chatlinkid"));
}

Target namedTarget(ChatState& state, const Call& call) {
    // Clients repeat the peer's id as "groupid" in a one-to-one conversation, so the mode decides.
    const bool isGroup = call.has("groupid") && call.textOr("chatmode") != "1";
    // A group has to be one the caller has joined, while a person only has to exist.
    return isGroup ? toGroup(joinedGroup(state, call).id) : toUser(state.requirePerson(call.number("touid")).id);
}

Group& joinedGroup(ChatState& state, const Call& call) {
    return state.joinedGroup(call.userId(), call.number("groupid"));
}

Group& managedGroup(ChatState& state, const Call& call) {
    return state.managedGroup(call.userId(), call.number("groupid"));
}

// Callers must already know that the actor manages the group, as `managedGroup` is there to
// establish; this only compares the two members. Nobody may act on themselves, and one manager may
// not act on another. Membership is checked first because `members.at` needs an entry.
void requireOutranks(const Group& group, Id actor, Id other) {
    require(group.has(other), "该用户不在群里");
    require(actor != other && (actor == group.owner || !group.members.at(other).manages()), "没有权限操作该成员");
}

const Asset& storeUpload(Services& chat, const Call& call, const QString& field) {
    const Upload& upload = call.file(field);
    require(upload.content.size() > 0, "上传文件为空");
    // An unset limit allows any size, and a file of exactly the limit still passes.
    if (chat.uploads.sizeLimit && upload.content.size() > *chat.uploads.sizeLimit) {
        throw Refusal(Reply::fail("文件过大").withStatus(413));
    }
    return chat.media.store(upload.fileName, upload.content);
}

} // namespace standin::chat
