/*
 * Lets people find a group and join it from outside, and lets managers answer the applications.
 * Joining either brings the caller in at once or, if the group reviews newcomers, files an
 * application. Managers list those applications and decide them by id. Search and joining share
 * one test for a pending application: the first reports it, the second refuses a duplicate.
 */
#include "standin/chat/endpoints/endpoints.h"
#include "standin/chat/state/wire.h"

#include <algorithm>

namespace standin::chat {
namespace {

// One application can name several applicants, so the test looks inside each list. An application
// in any status but Pending does not block a new one.
bool isWaiting(const ChatState& state, Id uid, Id groupId) {
    return std::ranges::any_of(state.joinApplications, [&](const auto& entry) {
        const JoinApplication& application = entry.second;
        return application.groupId == groupId && application.status == Decision::Pending &&
               application.applicants.contains(uid);
    });
}

// The number must match exactly, and dissolved groups are passed over. Without a match the reply
// is a JSON null, not an error.
QJsonValue searchByNumber(Services& chat, const Call& call) {
    for (const auto& [id, group] : chat.state.groups) {
        if (!group.dissolved && group.number == call.textOr("groupNo")) {
            QJsonObject found = wire::group(group, call.userId());
            // The finder may be no member, so the notices are dropped from the reply.
            found.remove("groupNotices");
            found["isMember"] = int(group.has(call.userId()));
            found["hasApply"] = int(isWaiting(chat.state, call.userId(), id));
            return found;
        }
    }
    return {};
}

// Answers 2 for a caller who is already a member and 1 for one who is not.
QJsonValue checkCard(Services& chat, const Call& call) {
    return chat.state.group(call.number("groupid")).has(call.userId()) ? 2 : 1;
}

/// Who sent the card that the caller is joining by.
Id cardSender(ChatState& state, const Call& call) {
    // Only threads that the caller has a link to are searched. If none holds the message, callers
    // count as their own source.
    const Id mid = call.numberOr("sourceMid");
    for (const auto& [target, link] : state.mailbox(call.userId()).links) {
        if (const auto found = link.thread->messages.find(mid); found != link.thread->messages.end()) {
            return found->second.sender;
        }
    }
    return call.userId();
}

QJsonValue join(Services& chat, const Call& call) {
    Group& group = chat.state.group(call.number("groupid"));
    const JoinSource kind = choice(call, "applyType", {JoinSource::Own, JoinSource::NumberSearch, JoinSource::Card});
    require(!group.has(call.userId()), "你已在该群中");
    require(!isWaiting(chat.state, call.userId(), group.id), "已提交入群申请，请等待审核");
    const Id source = cardSender(chat.state, call);
    // Without review the source acts as the inviter, so someone joining by a card is recorded as
    // invited by its sender.
    if (group.joinNeedsReview) {
        chat.groups.apply(
            group, {.source = source, .kind = kind, .applicants = {call.userId()}, .message = call.textOr("applymsg")});
    } else {
        chat.groups.invite(group, source, {call.userId()});
    }
    return {};
}

QJsonValue applications(Services& chat, const Call& call) {
    const Group& group = managedGroup(chat.state, call);
    QList<const JoinApplication*> newestFirst;
    for (const auto& [id, application] : chat.state.joinApplications) {
        if (application.groupId == group.id) {
            // Prepending reverses the walk, which gives newest first only while the container
            // iterates from old to new. The pointers refer into that container, so it must not
            // change before the page is built.
            newestFirst.prepend(&application);
        }
    }
    return wire::page(newestFirst, pageNumber(call), pageSize(call, 100), [&](const JoinApplication* application) {
        const QJsonObject details{{"applicants", wire::contacts(chat.state, call.userId(), application->applicants)},
                                  {"applymsg", application->message},
                                  {"sourceNick", chat.state.person(application->source).nick}};
        return QJsonObject{{"id", application->id},
                           {"status", int(application->status)},
                           {"applytype", int(application->kind)},
                           {"operuid", application->source},
                           {"createtime", wire::dateTime(application->time)},
                           {"text", wire::text(details)}};
    });
}

QJsonValue decide(Services& chat, const Call& call) {
    const auto found = chat.state.joinApplications.find(call.number("aid"));
    require(found != chat.state.joinApplications.end(), "入群申请不存在");
    // The right to decide is checked against the group stored in the application, not one named by
    // the request. This is why the application has to be found first.
    chat.state.managedGroup(call.userId(), found->second.groupId);
    chat.groups.decide(found->second,
                       choice(call, "status", {Decision::Accepted, Decision::Declined}) == Decision::Accepted);
    return {};
}

} // namespace

Endpoints groupJoinEndpoints() {
    return {
        {Verb::Get, "/group/searchByGroupNo.tio_x", searchByNumber},
        {Verb::Get, "/chat/checkCardJoinGroup.tio_x", checkCard},
        {Verb::Post, "/group/applyJoinGroup.tio_x", join},
        {Verb::Get, "/group/applyJoinList.tio_x", applications},
        {Verb::Post, "/group/dealApplyJoinGroup.tio_x", decide},
    };
}

} // namespace standin::chat
