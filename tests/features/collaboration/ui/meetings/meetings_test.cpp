/*
 * Drives the enterprise meeting page through simulated clicks against a test server, then checks
 * both the screen and the requests that arrived. The page is opened with a flag for the right to
 * create meetings, so one fixture covers an organiser and an ordinary member. Replies are scripted
 * before the click that asks for them, and each script here serves a single request, after which
 * the server answers from its own records. Held replies let a test look at the page while a
 * request is pending, or let an older answer arrive after a newer one.
 */
#include "core/platform/host_channel.h"
#include "features/collaboration/ui/common/module_guide.h"
#include "features/collaboration/ui/meetings/enterprise_meeting_page.h"
#include "standin/chat/chat.h"
#include "standin/collaboration/collaboration.h"
#include "support/chat_session/chat_device.h"
#include "support/collaboration/collaboration_people.h"
#include "support/host/fake_host.h"
#include "support/printers.h"
#include "support/standin/test_server.h"
#include "support/ui/picker_steps.h"
#include "support/ui/ui_driver.h"
#include "support/waiting.h"

#include <gtest/gtest.h>

namespace quorvia::testing {
namespace {

using standin::Id;
using standin::Reply;

/// An enterprise manager who may hold meetings, with two friends who may not.
class MeetingCentreScreens : public CollaborationPeople {
protected:
    // Marking the guide as seen beforehand lets each test start at the meeting list instead of the
    // introduction.
    MeetingCentreScreens() {
        server.world().account(me).privileged = true;
        markCollaborationGuideSeen(CollaborationModule::meeting);
    }

    // The right to create comes from the argument, not from the account, and the requests go out
    // as the given device's user. One driver can therefore show the page first as organiser and
    // later as member.
    EnterpriseMeetingPage* openCentre(ChatDevice& device, bool canCreate) {
        auto* page =
            new EnterpriseMeetingPage(CollaborationRepository(device.client.api), *device.controller, canCreate);
        ui.push(page, "enterprise_meeting");
        return page;
    }

    // Declaration order matters: the connection needs an existing host, and the driver comes last
    // so that it is destroyed while the device behind its pages still exists.
    FakeHost host;
    HostConnection connection{host};
    ChatDevice app{server, clock, me};
    UiDriver ui{{1100, 860}};
};

TEST_F(MeetingCentreScreens, AManagerHoldsAMeetingThatAMemberOnlyAttends) {
    await(CollaborationRepository(app.client.api)
              .createTask({.title = "上线检查清单", .audienceType = TaskAudience::everyone}));
    openCentre(app, true);
    EXPECT_TRUE(ui.sees("暂无会议安排"));
    EXPECT_TRUE(ui.has("会议发起权限已开启"));
    EXPECT_TRUE(ui.isChecked("我发起的"));

    ui.click("创建会议");
    ASSERT_TRUE(ui.sees("创建企业会议"));
    // The organiser counts from the start, so picking one friend below makes two, and the request
    // lists the organiser's uid first.
    EXPECT_TRUE(ui.has("已选择 1 人"));
    // Saving without a subject must send nothing; the single meetingCreate request counted further
    // down proves it.
    ui.click("保存");
    EXPECT_TRUE(ui.seesMessage("请输入会议主题"));
    ui.fill("会议主题", "产品上线评审会");
    ui.fill("会议说明", "评审上线方案与回滚预案");
    choosePeople(ui, "参会成员", {"安然"});
    EXPECT_TRUE(ui.sees("已选择 2 人"));
    ui.select("关联待办任务（可选）", "上线检查清单");
    ui.shoot("collaboration/meeting_form");
    ui.click("保存");

    ASSERT_TRUE(ui.sees("产品上线评审会"));
    const auto created = requestsTo("meetingCreate");
    ASSERT_EQ(created.size(), 1);
    // The test never touches the reminder, so 15 is the form's own default.
    EXPECT_EQ(created[0].form["reminderMinutes"], "15");
    EXPECT_EQ(created[0].form["participantUids"], QString::number(me) + "," + QString::number(ann));
    EXPECT_FALSE(created[0].form["linkedTaskId"].isEmpty());
    EXPECT_TRUE(ui.has("关联任务 " + created[0].form["linkedTaskId"]));

    ui.click("填写纪要");
    ui.type("确定下周一发布");
    ui.click("保存");
    EXPECT_TRUE(ui.sees("会议纪要：确定下周一发布"));
    ui.shoot("collaboration/meeting_centre");

    ui.click("会议资料");
    EXPECT_TRUE(ui.sees("上传"));
    ui.back();

    // Taking the first record is correct only because this test creates exactly one meeting.
    const QString number = server.family<standin::Collaboration>().meetings.records.begin()->second.number();
    ui.click("进入会议");
    ASSERT_TRUE(ui.sees("企业内部会议"));
    EXPECT_EQ(ui.textOf("会议号"), number);
    ui.back();

    ui.click("取消会议");
    EXPECT_TRUE(ui.sees("已取消"));
    EXPECT_FALSE(ui.has("进入会议"));
    EXPECT_FALSE(ui.has("取消会议"));
    // Cancelling takes away joining and cancelling, but minutes can still be written.
    EXPECT_TRUE(ui.has("填写纪要"));
    ui.back();

    // A second device on the same server, signed in as the invited friend, finds the meeting the
    // organiser stored.
    ChatDevice member{server, clock, ann};
    openCentre(member, false);
    EXPECT_TRUE(ui.isChecked("我参与的"));
    ASSERT_TRUE(ui.sees("产品上线评审会"));
    EXPECT_TRUE(ui.has("会议发起权限说明"));
    for (const char* control : {"创建会议", "填写纪要", "取消会议"}) {
        EXPECT_FALSE(ui.has(QString::fromUtf8(control))) << control;
    }
    ui.click("会议资料");
    EXPECT_TRUE(ui.sees("暂无附件"));
    EXPECT_FALSE(ui.has("上传"));
}

TEST_F(MeetingCentreScreens, AMemberSeesAFailedLoadAndTheLatestListOnly) {
    ChatDevice member{server, clock, ann};
    server.script(collaborationPath("meetingList")).reply(Reply::fail("会议服务维护中"));
    openCentre(member, false);
    EXPECT_TRUE(ui.sees("会议服务维护中"));

    // This title occurs in no other reply, so seeing it later would mean the outdated list was
    // applied.
    const QJsonObject stale{{"id", 9}, {"title", "旧列表里的会议"}, {"meeting_no", "135790"}};
    standin::Script& slow = server.script(collaborationPath("meetingList")).reply(Reply::ok(QJsonArray{stale})).hold();
    ui.click("我发起的");
    // The first tab's request has to reach the server before the second tab is clicked; only then
    // do the two answers come back in reverse order.
    waitUntil([&] { return slow.waiting() == 1; });
    server.script(collaborationPath("meetingList")).reply(Reply::ok(QJsonArray()));
    ui.click("我参与的");
    EXPECT_TRUE(ui.sees("暂无受邀会议"));
    EXPECT_TRUE(ui.has("普通成员不能自行发起会议"));
    slow.release();
    ui.settle();
    EXPECT_TRUE(ui.isChecked("我参与的"));
    EXPECT_FALSE(ui.has("旧列表里的会议"));
    EXPECT_TRUE(ui.has("暂无受邀会议"));
    const auto lists = requestsTo("meetingList");
    // One load for opening the page and one for each tab click; index 1 is the held request for
    // the meetings the user started.
    ASSERT_EQ(lists.size(), 3);
    EXPECT_EQ(lists[1].query["listMode"], "0");
}

TEST_F(MeetingCentreScreens, TheFormKeepsItsTimesInOrderAndFailedChangesAreTold) {
    openCentre(app, true);
    ASSERT_TRUE(ui.sees("暂无会议安排"));
    ui.click("创建会议");
    ASSERT_TRUE(ui.sees("创建企业会议"));
    pickDayAndTimeFor(ui, "开始时间", "2026年6月18日", "15时");
    EXPECT_TRUE(ui.has("6月18日 16:00")) << "a start past the end moves the end to an hour later";
    pickDayAndTimeFor(ui, "结束时间", "2026年6月18日", "14时");
    EXPECT_TRUE(ui.has("6月18日 14:00")) << "an end before the start waits for the save";
    ui.fill("会议主题", "季度经营分析会");
    ui.click("保存");
    EXPECT_TRUE(ui.seesMessage("结束时间必须晚于开始时间"));
    pickDayAndTimeFor(ui, "结束时间", "2026年6月18日", "17时");
    ui.click("保存");
    ASSERT_TRUE(ui.sees("6月18日 15:00 至 6月18日 17:00"));

    server.script(collaborationPath("meetingMinutesUpdate")).reply(Reply::fail("纪要保存失败"));
    ui.click("填写纪要");
    ui.type("先过预算");
    ui.click("保存");
    EXPECT_TRUE(ui.seesMessage("纪要保存失败"));
    // The typed minutes must not appear on the card when the server refused them.
    EXPECT_FALSE(ui.has("会议纪要：先过预算"));
    server.script(collaborationPath("meetingCancel")).reply(Reply::fail("会议已开始，无法取消"));
    ui.click("取消会议");
    EXPECT_TRUE(ui.seesMessage("会议已开始，无法取消"));
    EXPECT_TRUE(ui.has("取消会议"));
    // The two loads are the opening and the one after the successful creation.
    EXPECT_EQ(requestsTo("meetingList").size(), 2) << "a failed change loads nothing again";

    standin::Script& slow = server.script(collaborationPath("meetingCancel")).holdRequest();
    ui.click("取消会议");
    waitUntil([&] { return slow.waiting() == 1; });
    EXPECT_FALSE(ui.isEnabled("取消会议")) << "one change at a time";
    EXPECT_FALSE(ui.isEnabled("填写纪要"));
    slow.release();
    EXPECT_TRUE(ui.sees("已取消"));
    EXPECT_TRUE(ui.isEnabled("填写纪要"));
    // The refused cancellation and the held one; the disabled button let no third through.
    EXPECT_EQ(requestsTo("meetingCancel").size(), 2);
}

} // namespace
} // namespace quorvia::testing
