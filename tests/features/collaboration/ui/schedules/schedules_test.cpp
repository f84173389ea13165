/*
 * Covers the shared schedules from the wording rules up to whole journeys through the list, the
 * month view and the form. The fixture opens the schedule page with a callback that counts
 * reported changes, and turns the recorded list requests into short strings so that their ranges
 * can be compared. Tests store schedules through the repository when only the display matters, and
 * through the form when the sent fields do. Because the clock stands at a fixed moment, default
 * times, ended marks and month ranges can be checked as exact values. Scripted failures and held
 * replies cover refused changes and late answers.
 */
#include "features/collaboration/ui/common/module_guide.h"
#include "features/collaboration/ui/schedules/schedule_form_page.h"
#include "features/collaboration/ui/schedules/schedule_rules.h"
#include "features/collaboration/ui/schedules/shared_schedule_page.h"
#include "standin/chat/chat.h"
#include "standin/collaboration/collaboration.h"
#include "support/chat_session/chat_device.h"
#include "support/collaboration/collaboration_people.h"
#include "support/printers.h"
#include "support/standin/test_server.h"
#include "support/ui/picker_steps.h"
#include "support/ui/ui_driver.h"
#include "support/waiting.h"

#include <gmock/gmock.h>

namespace quorvia::testing {
namespace {

using standin::Id;
using standin::Reply;

TEST(ScheduleRules, WordRemindersAndTimes) {
    // The largest unit that divides evenly wins: 1440 minutes are one day, 1500 are 25 hours
    // because they make no whole number of days, and 90 stay minutes because they make no whole
    // hours.
    const std::pair<qint64, QString> reminders[] = {{5, "5分钟"},   {30, "30分钟"}, {60, "1小时"},    {90, "90分钟"},
                                                    {120, "2小时"}, {1440, "1天"},  {1500, "25小时"}, {2880, "2天"}};
    for (const auto& [minutes, text] : reminders) {
        EXPECT_EQ(scheduleReminderText(minutes), text) << minutes;
    }
    EXPECT_EQ(scheduleDateText({2026, 3, 5}), "2026-3-5");
    // From 23:20 the next full hour is midnight of the following day.
    EXPECT_EQ(scheduleNextFullHour({{2026, 3, 5}, {23, 20}}), QDateTime({2026, 3, 6}, {0, 0}));
    // Thirty seconds past nine already counts as past the hour, so the result is 10:00 and not
    // 9:00.
    EXPECT_EQ(scheduleNextFullHour({{2026, 3, 5}, {9, 0, 30}}), QDateTime({2026, 3, 5}, {10, 0}));
}

/// A user with two friends on a Wednesday, 17 June 2026, at 10:30.
class ScheduleScreens : public CollaborationPeople {
protected:
    ScheduleScreens() {
        server.world().account(me).privileged = true;
        markCollaborationGuideSeen(CollaborationModule::schedule);
    }

    // The callback captures the fixture and adds one for each change the page reports; tests
    // compare the total to prove that refused changes are not reported.
    SharedSchedulePage* openSchedules(bool mayManage = false) {
        auto* page = new SharedSchedulePage(CollaborationRepository(app.client.api), *app.controller, mayManage,
                                            [this] { ++changes; });
        ui.push(page, "shared_schedule");
        return page;
    }

    // The qualifier is needed because this member hides the free function of the same name. Within
    // this namespace testing:: means quorvia::testing, which is why the gmock matchers are written
    // with a leading ::testing.
    void pickDay(const QString& day) { testing::pickDay(ui, day); }
    void pickDayAndTime(const QString& day, const QString& hour, const QString& minute) {
        testing::pickDayAndTime(ui, day, hour, minute);
    }

    // Gives one string per request in the form start|end|includePast. Parameters that were not
    // sent leave their place empty, so a plain list load reads "||0".
    QStringList scheduleRequests() {
        QStringList ranges;
        for (const auto& request : requestsTo("scheduleList")) {
            ranges.append(request.query["rangeStart"] + "|" + request.query["rangeEnd"] + "|" +
                          request.query["includePast"]);
        }
        return ranges;
    }

    ChatDevice app{server, clock, me};
    int changes = 0;
    UiDriver ui{{1100, 860}};
};

TEST_F(ScheduleScreens, AWeeklyScheduleIsMadeSeenAcrossMonthsEditedAndCancelled) {
    server.script(collaborationPath("scheduleList")).reply(Reply::fail("日程服务暂不可用"));
    openSchedules();
    EXPECT_TRUE(ui.sees("日程加载失败"));
    EXPECT_TRUE(ui.has("日程服务暂不可用"));
    ui.click("重新加载");
    EXPECT_TRUE(ui.sees("暂无共享日程"));

    ui.click("新建日程");
    ASSERT_TRUE(ui.sees("新建共享日程"));
    // At 10:30 the form proposes the next full hour, 11:00, and an end one hour later.
    EXPECT_TRUE(ui.has("6月17日 11:00"));
    EXPECT_TRUE(ui.has("6月17日 12:00"));
    ui.fill("日程标题", "  项目周会  ");
    ui.click("结束时间");
    // An end of 10:00 lies before the start at 11:00. The form accepts the choice and objects only
    // on saving.
    pickDayAndTime("2026年6月17日", "10时", "00分");
    ui.click("保存");
    EXPECT_TRUE(ui.seesMessage("结束时间必须晚于开始时间"));
    ui.click("结束时间");
    pickDayAndTime("2026年6月17日", "12时", "30分");

    ui.select("重复规则", "每周");
    EXPECT_TRUE(ui.has("不设结束日期"));
    ui.click("重复结束日期");
    // The wanted end lies in July, so the picker has to be moved on by one month first.
    ui.click("下个月");
    pickDay("2026年7月8日");
    EXPECT_TRUE(ui.sees("2026-7-8"));
    choosePeople(ui, "参与成员", {"安然"});
    EXPECT_TRUE(ui.sees("林晓、安然"));
    ui.shoot("collaboration/schedule_form");
    ui.click("保存");

    ASSERT_TRUE(ui.sees("项目周会"));
    EXPECT_TRUE(ui.has("创建人 林晓 · 提前15分钟提醒 · 每周"));
    EXPECT_TRUE(ui.has("6月17日 11:00 - 6月17日 12:30"));
    // The save that was refused for its times reported no change; only the successful one did.
    EXPECT_EQ(changes, 1);
    // A reference to the server's live records, still used further down to find the id of the
    // schedule that the task links to.
    const auto& stored = server.family<standin::Collaboration>().schedules.records;
    ASSERT_EQ(stored.size(), 1u);
    ui.shoot("collaboration/schedule_list");

    ui.click("切换月视图");
    ASSERT_TRUE(ui.sees("6月17日的日程"));
    EXPECT_TRUE(ui.has("11:00 - 12:30 · 每周"));
    EXPECT_TRUE(ui.has("6月24日，1项日程"));
    EXPECT_TRUE(ui.has("6月18日，无日程"));
    ui.shoot("collaboration/schedule_month_view");
    ui.click("6月18日，无日程");
    EXPECT_TRUE(ui.sees("当天暂无日程"));
    ui.click("下个月");
    ASSERT_TRUE(ui.sees("7月1日的日程"));
    // Starting on 17 June, the weekly dates are 24 June, 1 July and 8 July. The end date itself
    // still counts, and 15 July is the first one left out.
    EXPECT_TRUE(ui.sees("7月8日，1项日程"));
    EXPECT_TRUE(ui.has("7月15日，无日程")) << "after the repeat's end";
    EXPECT_THAT(scheduleRequests().last().toStdString(),
                ::testing::StartsWith("2026-07-01 00:00:00|2026-08-01 00:00:00|"));

    ui.click("切换列表视图");
    ui.select("更多", "编辑日程");
    ASSERT_TRUE(ui.sees("编辑共享日程"));
    EXPECT_TRUE(ui.sees("林晓、安然"));
    EXPECT_EQ(ui.textOf("重复规则"), "每周");
    ui.fill("日程标题", "项目周会（产品组）");
    ui.click("保存");
    ASSERT_TRUE(ui.sees("项目周会（产品组）"));
    const auto updates = requestsTo("scheduleUpdate");
    ASSERT_EQ(updates.size(), 1);
    EXPECT_EQ(updates[0].form["recurrenceType"], "2");
    // The end was picked as a mere date and is sent as the last second of that day.
    EXPECT_EQ(updates[0].form["recurrenceUntil"], "2026-07-08 23:59:59")
        << "a rule set from the schedule keeps its end";

    ui.select("更多", "生成关联任务");
    ASSERT_TRUE(ui.sees("新建任务"));
    EXPECT_EQ(ui.textOf("任务标题"), "项目周会（产品组）");
    EXPECT_TRUE(ui.has("日程 #" + QString::number(stored.begin()->first)));
    ui.click("保存");
    EXPECT_TRUE(ui.seesMessage("已生成关联任务"));
    const auto& tasks = server.family<standin::Collaboration>().tasks.records;
    ASSERT_EQ(tasks.size(), 1u);

    ui.select("更多", "取消日程");
    ASSERT_TRUE(ui.sees("确定取消“项目周会（产品组）”吗？参与成员仍可看到取消记录。"));
    ui.click("确认取消");
    EXPECT_TRUE(ui.sees("已取消"));
    EXPECT_FALSE(ui.has("更多"));
    // The creation, the edit, the linked task and the cancellation each reported one change.
    EXPECT_EQ(changes, 4);
}

TEST_F(ScheduleScreens, TheListAndMonthViewsAskForTheirOwnRanges) {
    openSchedules();
    ASSERT_TRUE(ui.sees("暂无共享日程"));
    ui.select("筛选", "包含历史日程");
    ui.click("切换月视图");
    ASSERT_TRUE(ui.sees("6月17日的日程"));
    ui.click("切换列表视图");
    ASSERT_TRUE(ui.sees("暂无共享日程"));
    // The list sends no range, while the month view asks from the first of June to the first of
    // July. The filter for past schedules, once chosen, survives both switches of view.
    EXPECT_THAT(scheduleRequests(),
                ::testing::ElementsAre("||0", "||1", "2026-06-01 00:00:00|2026-07-01 00:00:00|1", "||1"));
}

TEST_F(ScheduleScreens, AnOlderReplyNeverReplacesTheNewerOne) {
    // The daily schedule has no end, so it would also fall on 2 July. If the late June answer were
    // applied, that day would no longer be empty.
    await(CollaborationRepository(app.client.api)
              .createSchedule({.title = "每日站会",
                               .startAt = QDateTime({2026, 6, 18}, {9, 0}),
                               .endAt = QDateTime({2026, 6, 18}, {9, 15}),
                               .recurrenceType = ScheduleRepeat::daily}));
    openSchedules();
    ASSERT_TRUE(ui.sees("每日站会"));
    standin::Script& slow = server.script(collaborationPath("scheduleList")).hold();
    ui.click("切换月视图");
    waitUntil([&] { return slow.waiting() == 1; });
    server.script(collaborationPath("scheduleList")).reply(Reply::ok(QJsonArray()));
    // The June answer is still held here, yet the day already shows its entry from the schedules
    // loaded for the list.
    ui.click("6月18日，1项日程");
    ui.click("下个月");
    ASSERT_TRUE(ui.sees("7月1日的日程"));
    EXPECT_TRUE(ui.sees("7月2日，无日程"));
    slow.release();
    ui.settle();
    EXPECT_FALSE(ui.has("每日站会")) << "the June reply came last and is dropped";
    EXPECT_TRUE(ui.has("7月2日，无日程"));
    EXPECT_TRUE(ui.has("当天暂无日程"));
}

TEST_F(ScheduleScreens, AnEditKeepsUnlistedValuesAndDropsFormerFriends) {
    await(CollaborationRepository(app.client.api)
              .createSchedule({.title = "月度对账",
                               .startAt = QDateTime({2026, 6, 19}, {9, 0}),
                               .endAt = QDateTime({2026, 6, 19}, {10, 0}),
                               .reminderMinutes = 45,
                               .participantUids = {QString::number(ann)},
                               .recurrenceType = ScheduleRepeat(7)}));
    const Id stranger = server.world().addAccount("陈默").id;
    // Added straight to the stored record, which gives the schedule a participant who is not among
    // the user's friends. Saving the untouched form sends only the user and the remaining friend.
    server.family<standin::Collaboration>().schedules.records.begin()->second.participants.append(stranger);

    openSchedules();
    ui.select("更多", "编辑日程");
    ASSERT_TRUE(ui.sees("林晓、安然"));
    EXPECT_EQ(ui.textOf("提醒时间"), "提前45分钟");
    ui.click("保存");
    ASSERT_TRUE(ui.sees("月度对账"));

    const QList<standin::Request> updates = requestsTo("scheduleUpdate");
    ASSERT_EQ(updates.size(), 1);
    EXPECT_EQ(updates[0].form["reminderMinutes"], "45");
    EXPECT_EQ(updates[0].form["recurrenceType"], "7");
    EXPECT_EQ(updates[0].form["participantUids"], QString::number(me) + "," + QString::number(ann));
}

TEST_F(ScheduleScreens, OnlyTheCreatorOrAManagerChangesASchedule) {
    // The friend creates the schedule through her own client, so the signed-in user is a
    // participant but not the creator.
    await(CollaborationRepository(TestClient(server, server.world().account(ann)).api)
              .createSchedule({.title = "客户来访",
                               .startAt = QDateTime({2026, 6, 19}, {9, 0}),
                               .endAt = QDateTime({2026, 6, 19}, {10, 0}),
                               .participantUids = {QString::number(me)}}));
    openSchedules();
    ASSERT_TRUE(ui.sees("客户来访"));
    ui.click("更多");
    EXPECT_FALSE(ui.has("编辑日程"));
    // The first step back closes the menu, the second leaves the page, so that it can be opened
    // again with the right to manage.
    ui.back();
    ui.back();
    openSchedules(true);
    ui.select("更多", "编辑日程");
    EXPECT_TRUE(ui.sees("编辑共享日程"));
}

TEST_F(ScheduleScreens, AReloadThatChangesNothingLeavesAnOpenCardMenuOpen) {
    await(CollaborationRepository(app.client.api)
              .createSchedule({.title = "月度对账",
                               .startAt = QDateTime({2026, 6, 19}, {9, 0}),
                               .endAt = QDateTime({2026, 6, 19}, {10, 0})}));
    const SharedSchedulePage* page = openSchedules();
    ASSERT_TRUE(ui.sees("月度对账"));
    ASSERT_TRUE(menuOutlivesAnUnchangedReload(ui, server, page, "scheduleList", "编辑日程"))
        << "the reply held the same schedule";
    // Choosing the entry shows that the menu is not just still visible but still works.
    ui.click("编辑日程");
    EXPECT_TRUE(ui.sees("编辑共享日程"));
}

TEST_F(ScheduleScreens, AllDayTimesAndTheRepeatEndFollowTheirRules) {
    openSchedules();
    ASSERT_TRUE(ui.sees("暂无共享日程"));
    ui.click("新建日程");
    ASSERT_TRUE(ui.sees("新建共享日程"));
    ui.fill("日程标题", "部门团建");
    ui.click("开始时间");
    // The proposed end was 12:00; with a start at 13:00 it moves to 14:00.
    pickDayAndTime("2026年6月17日", "13时", "00分");
    EXPECT_TRUE(ui.has("6月17日 14:00")) << "a start at or past the end moves the end to an hour later";

    ui.click("全天日程");
    EXPECT_TRUE(ui.sees("2026-6-17"));
    EXPECT_FALSE(ui.has("6月17日 13:00"));
    ui.click("开始时间");
    pickDay("2026年6月20日");
    ui.click("结束时间");
    pickDay("2026年6月21日");
    EXPECT_TRUE(ui.has("2026-6-20"));
    EXPECT_TRUE(ui.has("2026-6-21"));

    ui.select("重复规则", "每天");
    ui.click("重复结束日期");
    pickDay("2026年6月30日");
    EXPECT_TRUE(ui.sees("2026-6-30"));
    ui.select("重复规则", "不重复");
    ui.select("重复规则", "每周");
    EXPECT_TRUE(ui.sees("不设结束日期")) << "choosing no repetition forgets the repeat end";
    ui.select("重复规则", "不重复");
    ui.click("保存");
    ASSERT_TRUE(ui.sees("2026-6-20 全天"));

    const auto created = requestsTo("scheduleCreate");
    ASSERT_EQ(created.size(), 1);
    // An all-day schedule is sent from midnight of its first day to 23:59 of its last, and the
    // clock times chosen earlier are gone. The field for the repeat's end is left out altogether
    // when nothing repeats.
    EXPECT_EQ(created[0].form["startAt"], "2026-06-20 00:00:00");
    EXPECT_EQ(created[0].form["endAt"], "2026-06-21 23:59:00");
    EXPECT_EQ(created[0].form["allDay"], "1");
    EXPECT_EQ(created[0].form["recurrenceType"], "0");
    EXPECT_FALSE(created[0].form.contains("recurrenceUntil"));
}

TEST_F(ScheduleScreens, ATaskOpensTheFormLinkedToItself) {
    // The form is opened directly, without the list. Its result is true after a successful save,
    // which is how the opener learns of it.
    const auto saved = ui.push<bool>(new ScheduleFormPage(CollaborationRepository(app.client.api), *app.controller,
                                                          {.initialLinkedTaskId = 4242, .initialTitle = "季度复盘"}));
    ASSERT_TRUE(ui.sees("新建共享日程"));
    EXPECT_EQ(ui.textOf("日程标题"), "季度复盘");
    EXPECT_EQ(ui.textOf("关联任务（可选）"), "任务 #4242");
    ui.select("关联任务（可选）", "不关联任务");
    ui.click("保存");
    EXPECT_TRUE(ui.seesNo("新建共享日程"));
    EXPECT_EQ(saved.result(), true);
    const auto created = requestsTo("scheduleCreate");
    ASSERT_EQ(created.size(), 1);
    EXPECT_EQ(created[0].form["title"], "季度复盘");
    // Removing the link leaves the field out of the request instead of sending an empty value.
    EXPECT_FALSE(created[0].form.contains("linkedTaskId"));
}

TEST_F(ScheduleScreens, ARepeatingScheduleHasEndedOnlyWithItsLastOccurrence) {
    const CollaborationRepository repository(app.client.api);
    // Weekly from last Wednesday, 09:00 to 10:00.
    const std::pair<QString, std::optional<QDateTime>> weekly[] = {
        {"每周例会", std::nullopt},
        {"周会收尾", QDateTime({2026, 6, 17}, {0, 0})},
        {"周会续期", QDateTime({2026, 6, 24}, {0, 0})},
    };
    for (const auto& [title, until] : weekly) {
        await(repository.createSchedule({.title = title,
                                         .startAt = QDateTime({2026, 6, 10}, {9, 0}),
                                         .endAt = QDateTime({2026, 6, 10}, {10, 0}),
                                         .recurrenceType = ScheduleRepeat::weekly,
                                         .recurrenceUntil = until}));
    }
    openSchedules();
    ui.select("筛选", "包含历史日程");
    ASSERT_TRUE(ui.sees("周会续期"));
    EXPECT_EQ(ui.count("已结束"), 1) << "only the one whose last occurrence was this morning";
    const QStringList shown = ui.texts();
    // The mark has to follow directly after the title of the schedule it belongs to; the count
    // alone would not show which card has it.
    EXPECT_EQ(shown.indexOf("已结束"), shown.indexOf("周会收尾") + 1);
}

TEST_F(ScheduleScreens, EndedAndCancelledSchedulesSaySoAndFailedChangesAreTold) {
    const CollaborationRepository repository(app.client.api);
    await(repository.createSchedule({.title = "供应商洽谈",
                                     .startAt = QDateTime({2026, 6, 22}, {14, 0}),
                                     .endAt = QDateTime({2026, 6, 22}, {15, 0})}));
    // Cancelled before the second schedule is created, while the first record is still the only
    // one.
    await(repository.cancelSchedule(server.family<standin::Collaboration>().schedules.records.begin()->first));
    await(repository.createSchedule({.title = "上周复盘",
                                     .startAt = QDateTime({2026, 6, 10}, {9, 0}),
                                     .endAt = QDateTime({2026, 6, 10}, {10, 0})}));
    openSchedules();
    ui.select("筛选", "包含历史日程");
    ASSERT_TRUE(ui.sees("上周复盘"));
    ASSERT_TRUE(ui.sees("供应商洽谈"));
    EXPECT_EQ(ui.count("已结束"), 1);
    EXPECT_EQ(ui.count("已取消"), 1);
    // The schedule that has ended still has its menu, which the steps below use.
    EXPECT_EQ(ui.count("更多"), 1) << "a cancelled schedule offers nothing";

    // Editing first reads the members, so when that fails the form does not open at all.
    server.script(collaborationPath("scheduleMembers")).reply(Reply::fail("日程成员读取失败"));
    ui.select("更多", "编辑日程");
    EXPECT_TRUE(ui.seesMessage("日程成员读取失败"));
    EXPECT_FALSE(ui.has("编辑共享日程"));

    server.script(collaborationPath("scheduleCancel")).reply(Reply::fail("日程已被他人修改"));
    ui.select("更多", "取消日程");
    ui.click("确认取消");
    EXPECT_TRUE(ui.seesMessage("日程已被他人修改"));
    EXPECT_EQ(ui.count("已取消"), 1);
    EXPECT_EQ(changes, 0);

    standin::Script& slow = server.script(collaborationPath("scheduleCancel")).holdRequest();
    ui.select("更多", "取消日程");
    ui.click("确认取消");
    waitUntil([&] { return slow.waiting() == 1; });
    EXPECT_FALSE(ui.isEnabled("更多")) << "one cancellation at a time";
    slow.release();
    // With the second schedule cancelled too, no card has a menu left.
    EXPECT_TRUE(ui.seesNo("更多"));
    EXPECT_EQ(ui.count("已取消"), 2);
    EXPECT_EQ(changes, 1);
}

} // namespace
} // namespace quorvia::testing
