/*
 * Checks the notice list and the collaboration search as a user meets them, including failed loads
 * and answers that arrive out of order. Both fixtures build on a shared one that supplies the
 * server, the repository and the driver, and they put their data in place before the page asks for
 * it. Request counts show which taps and keywords stay on the device. The last test needs no page:
 * it feeds JSON straight to the functions that word a search hit.
 */
#include "collaboration_fixture.h"
#include "features/collaboration/ui/notices/collaboration_notice_page.h"
#include "features/collaboration/ui/search/collaboration_search_page.h"
#include "features/collaboration/ui/search/search_hits.h"

namespace quorvia::testing {
namespace {

class NoticeScreens : public CollaborationTest {
protected:
    // Writes the notice directly into the server's records without any request, so a page that is
    // already loaded shows it only after loading again.
    void addNotice(Id recipient, const QString& title, bool read) {
        collaboration.office.notices.append({.id = collaboration.office.nextId(),
                                             .recipient = recipient,
                                             .title = title,
                                             .content = title + "，请及时查看",
                                             .createdAt = collaboration.office.now(),
                                             .read = read});
    }

    const QString list = collaborationPath("noticeList");
    // Inside addNotice the name read means the parameter, not this path.
    const QString read = collaborationPath("noticeRead");
};

TEST_F(NoticeScreens, FiltersToUnreadAndTapsOneAway) {
    addNotice(me, "安然确认收到了任务", true);
    addNotice(me, "博文邀请你参加会议", false);
    addNotice(ann, "别人的通知", false);
    // Only the first load fails. Its screen has the same text as an empty list, and F5 then
    // fetches the real notices.
    server.script(list).reply(Reply::fail("通知服务维护中"));
    ui.push(new CollaborationNoticePage(repository));
    EXPECT_TRUE(ui.sees("暂无协作通知")) << "a failed load is silent";
    ui.press(Qt::Key_F5);
    EXPECT_TRUE(ui.sees("博文邀请你参加会议"));
    EXPECT_TRUE(ui.sees("安然确认收到了任务"));
    EXPECT_FALSE(ui.has("别人的通知"));
    ui.shoot("collaboration/notices");

    ui.click("安然确认收到了任务");
    // Settling gives a wrongly sent request time to arrive before the count is checked for zero.
    ui.settle();
    EXPECT_EQ(server.count(read), 0) << "a read notice ignores taps";

    ui.click("只看未读");
    EXPECT_TRUE(ui.seesNo("安然确认收到了任务"));
    // Tapping marks the notice as read, so it drops out of the unread filter and leaves the list
    // empty. It returns under the full list because it was changed, not deleted.
    ui.click("博文邀请你参加会议");
    EXPECT_TRUE(ui.sees("暂无协作通知"));
    ui.shoot("collaboration/notices_empty");
    EXPECT_EQ(server.count(read), 1);
    ui.click("显示全部");
    EXPECT_TRUE(ui.sees("博文邀请你参加会议"));
}

TEST_F(NoticeScreens, AnOlderFilterReplyDoesNotReplaceTheNewerOne) {
    // Only the unfiltered reply contains the read notice, so its absence at the end tells which of
    // the two replies the page kept.
    addNotice(me, "已读的通知", true);
    addNotice(me, "未读的通知", false);
    standin::Script& slow = server.script(list).hold();
    ui.push(new CollaborationNoticePage(repository));
    waitUntil([&] { return slow.waiting() == 1; });
    ui.click("只看未读");
    EXPECT_TRUE(ui.sees("未读的通知"));
    slow.release();
    // A later request's reply comes after the released one, so the page has had the older reply by then.
    await(repository.notices(false));
    ui.settle();
    EXPECT_FALSE(ui.has("已读的通知")) << "the reply for all notices came last and was dropped";
}

class SearchScreens : public CollaborationTest {
protected:
    // The task is awaited so that it is stored before any search runs. Its title contains both
    // keywords that are searched for below, 回访 and 客户.
    SearchScreens() {
        await(repository.createTask({.title = "季度客户回访",
                                     .description = "整理重点客户名单",
                                     .assigneeUid = QString::number(me),
                                     .audienceType = TaskAudience::everyone}));
        ui.push(new CollaborationSearchPage(repository));
    }

    void search(const QString& keyword) {
        ui.fill("搜索任务、日程、审批和会议", keyword);
        ui.press(Qt::Key_Return);
    }

    const QString endpoint = collaborationPath("search");
};

TEST_F(SearchScreens, FindsAHitKeepsItThroughAFailureAndOpensItsCard) {
    EXPECT_TRUE(ui.sees("输入至少2个字开始搜索"));
    // Three characters long, but only one is left without the spaces, so the keyword is too short
    // and no request goes out.
    search(" 回 ");
    EXPECT_TRUE(ui.sees("请输入至少2个字"));
    EXPECT_EQ(server.count(endpoint), 0);

    search("回访");
    EXPECT_TRUE(ui.sees("季度客户回访"));
    EXPECT_TRUE(ui.sees("整理重点客户名单"));
    EXPECT_FALSE(ui.has("请输入至少2个字"));
    search("回");
    EXPECT_TRUE(ui.sees("请输入至少2个字"));
    EXPECT_TRUE(ui.sees("季度客户回访")) << "the earlier hits stay under a short keyword";

    // A failed search shows its error above or beside the earlier hits without removing them,
    // while a successful search that finds nothing, as at the end of this test, replaces them.
    server.script(endpoint).reply(Reply::fail("搜索服务繁忙"));
    search("客户");
    EXPECT_TRUE(ui.sees("搜索服务繁忙"));
    EXPECT_TRUE(ui.sees("季度客户回访"));
    ui.shoot("collaboration/search");

    ui.click("季度客户回访");
    EXPECT_TRUE(ui.sees("任务详情"));
    EXPECT_TRUE(ui.sees("待开始"));
    EXPECT_TRUE(ui.sees("记录编号"));
    ui.shoot("collaboration/search_detail");
    ui.back();

    search("没有的词");
    EXPECT_TRUE(ui.sees("没有找到相关结果"));
    EXPECT_TRUE(ui.sees("换个关键词再试试"));
    ui.shoot("collaboration/search_empty");
}

TEST_F(SearchScreens, OnlyTheNewestKeywordsReplyCounts) {
    // The held answer is the empty result for the first keyword; applied late, it would wipe out
    // the hit of the second.
    standin::Script& slow = server.script(endpoint).hold();
    search("没有的词");
    waitUntil([&] { return slow.waiting() == 1; });
    search("回访");
    EXPECT_TRUE(ui.sees("季度客户回访"));
    slow.release();
    // Once nothing is waiting the old answer has been let go, and settling gives the page the
    // chance to mishandle it before the checks.
    waitUntil([&] { return slow.waiting() == 0; });
    ui.settle();
    EXPECT_TRUE(ui.has("季度客户回访"));
    EXPECT_FALSE(ui.has("没有找到相关结果"));
}

TEST_F(SearchScreens, AScheduleHitShowsItsOwnMonthInChinese) {
    await(repository.createSchedule({.title = "客户回访复盘",
                                     .startAt = QDateTime({2026, 12, 3}, {9, 0}),
                                     .endAt = QDateTime({2026, 12, 3}, {10, 0})}));
    search("回访");
    EXPECT_TRUE(ui.sees("客户回访复盘"));
    // The month comes from the schedule's start on 3 December and appears on the screen exactly
    // once.
    EXPECT_EQ(ui.count("12月"), 1);
    ui.shoot("collaboration/search_schedule");
    ui.click("客户回访复盘");
    EXPECT_TRUE(ui.sees("日程详情"));
    ui.shoot("collaboration/search_schedule_detail");
}

TEST(SearchHitsTest, RowsReadBySnakeCaseKeys) {
    // Without a title the reason serves as the heading. Type 3 and status 2 are worded as 出差 and
    // 已驳回 and joined into the subtitle.
    const Json approval =
        Json::parse(QString(R"({"reason":"客户现场支持","approval_type":3,"status":2,"id":41})")).value();
    EXPECT_EQ(searchHitTitle(approval), "客户现场支持");
    EXPECT_EQ(searchHitSubtitle(SearchSection::approval, approval), "出差 · 已驳回");

    const Json meeting = Json::parse(QString(R"({"title":"上线评审","status":7})")).value();
    EXPECT_EQ(searchHitSubtitle(SearchSection::meeting, meeting), "点击查看会议详情");
    const auto details = searchHitDetails(SearchSection::meeting, meeting);
    ASSERT_EQ(details.size(), 1U) << "no 会议号 and no 记录编号 without values";
    EXPECT_EQ(details[0], (std::pair<QString, QString>("会议状态", "计划中")));

    // Keys in camel case count as absent: the title is empty although other fields have values,
    // and the schedule's status falls back to 正常.
    const Json camel = Json::parse(QString(R"({"meetingNo":"880","approvalType":2,"dueAt":"2026-01-01"})")).value();
    EXPECT_EQ(searchHitTitle(camel), "");
    EXPECT_EQ(searchHitSubtitle(SearchSection::task, camel), "点击进入任务查看详情");
    EXPECT_EQ(searchApprovalType(camel), "请假");
    EXPECT_EQ(searchHitStatus(SearchSection::schedule, camel), "正常");
    // A status sent as the text "1" is understood like the number.
    EXPECT_EQ(searchHitStatus(SearchSection::schedule, Json::parse(QString(R"({"status":"1"})")).value()), "已取消");

    // Only a schedule with a readable start shows its month; the others keep the section's icon.
    const Json august = Json::parse(QString(R"({"start_at":"2026-08-31 23:30:00"})")).value();
    // Half an hour before September, so a shift to a later time zone would show up as 9月.
    EXPECT_EQ(searchHitMonth(SearchSection::schedule, august), "8月");
    EXPECT_EQ(searchHitMonth(SearchSection::meeting, august), std::nullopt);
    EXPECT_EQ(searchHitMonth(SearchSection::schedule, Json::parse(QString(R"({"start_at":"明天"})")).value()),
              std::nullopt);
}

} // namespace
} // namespace quorvia::testing
