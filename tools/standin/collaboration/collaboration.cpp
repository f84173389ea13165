/*
 * Ties the collaboration modules to one shared `Office` and answers the requests that span them:
 * the dashboard, the notices, the search and the lists of people. Each module gets the API scope
 * and the office when it is built. The handlers here hold no data of their own; they combine what
 * the modules and the office report.
 */
#include "standin/collaboration/collaboration.h"

#include "standin/collaboration/wire.h"
#include "standin/server.h"

#include <algorithm>

namespace standin {

using namespace collaboration;

// Members are built in the order the class declares them, so `office` must stay declared ahead of
// the modules that receive it. The routes capture `this`, so the object has to stay at its address
// while they are in use.
Collaboration::Collaboration(Server& server)
    : office(server),
      tasks(server.router().api(), office),
      schedules(server.router().api(), office),
      approvals(server.router().api(), office),
      meetings(server.router().api(), office) {
    const Router::Scope api = server.router().api();
    api.get("/collaboration/dashboard.tio_x", this, &Collaboration::_dashboard);
    api.get("/collaboration/noticeList.tio_x", this, &Collaboration::_notices);
    api.post("/collaboration/noticeRead.tio_x", this, &Collaboration::_readNotice);
    api.get("/collaboration/search.tio_x", this, &Collaboration::_search);
    api.get("/collaboration/memberList.tio_x",
            [this](const Call& call) { return office.memberList(office.colleaguesOf(call.user())); });
    // One endpoint serves both paths, so tasks and schedules offer the same friends.
    const Endpoint friends = [this](const Call& call) { return office.memberList(office.friendsOf(call.userId())); };
    api.get("/collaboration/taskFriendList.tio_x", friends);
    api.get("/collaboration/scheduleFriendList.tio_x", friends);
}

// An application counts in both approval figures when its applicant is also the reviewer whose
// turn it is.
Reply Collaboration::_dashboard(const Call& call) const {
    const Account& user = call.user();
    return Reply::ok(QJsonObject{
        {"taskCount", tasks.openCount(user)},
        {"scheduleCount", schedules.upcomingCount(user.id)},
        {"myApprovalCount", approvals.pendingCount(user.id)},
        {"reviewCount", approvals.reviewCount(user.id)},
        {"canManage", user.privileged},
        {"canCreateTask", office.canCreateTask(user)},
        {"canCreateMeeting", Office::canCreateMeeting(user)},
    });
}

Reply Collaboration::_notices(const Call& call) const {
    const bool unreadOnly = numberWithin(call, "unreadOnly", 0, 1) == 1;
    QJsonArray rows;
    for (const Notice& notice : office.notices) {
        // Read notices are dropped only when `unreadOnly` is 1; with 0 both kinds are listed.
        if (notice.recipient == call.userId() && !(unreadOnly && notice.read)) {
            // Notices are stored oldest first, so prepending turns them round before `pageOf` gets
            // them.
            rows.prepend(QJsonObject{
                {"id", notice.id},
                {"title", notice.title},
                {"content", notice.content},
                {"is_read", notice.read ? 1 : 0},
                {"create_time", timeJson(notice.createdAt)},
            });
        }
    }
    return pageOf(call, rows);
}

Reply Collaboration::_readNotice(const Call& call) {
    const auto notice = std::ranges::find(office.notices, call.number("id"), &Notice::id);
    // Someone else's notice gets the same answer as one that does not exist.
    require(notice != office.notices.end() && notice->recipient == call.userId(), "通知不存在");
    notice->read = true;
    return Reply::ok();
}

// Approvals and meetings are narrowed to those the caller is involved in by their own `_rows`, so
// nothing more is filtered here.
Reply Collaboration::_search(const Call& call) const {
    const QString keyword = call.text("keyword");
    return Reply::ok(QJsonObject{
        {"tasks", tasks.search(call.user(), keyword)},
        {"schedules", schedules.search(call.userId(), keyword)},
        {"approvals", approvals.search(call.userId(), keyword)},
        {"meetings", meetings.search(call.userId(), keyword)},
    });
}

} // namespace standin
