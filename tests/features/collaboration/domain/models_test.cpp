/*
 * Pins down how loosely typed JSON becomes collaboration values and records. The first tests take
 * the scalar, row and date readers by themselves; the later ones build whole records with
 * fromJson() and look at fallbacks, defaults and labels. The last one moves a fake clock to see a
 * meeting's label change without any change to its data.
 */
#include "features/collaboration/domain/collaboration_models.h"
#include "features/collaboration/domain/collaboration_values.h"
#include "features/collaboration/domain/enterprise_approval.h"
#include "features/collaboration/domain/enterprise_meeting.h"
#include "features/collaboration/domain/enterprise_task.h"
#include "support/fake_clock.h"
#include "support/printers.h"

#include <gtest/gtest.h>

namespace quorvia::testing {
namespace {

TEST(CollaborationValues, ReadsLooselyTypedScalars) {
    // The columns hold what each reader makes of one value. The integer reader is called with a
    // fallback of -1, so -1 means the value could not be read.
    struct Case {
        const char* value;
        QString text;
        bool truth;
        qint64 integer;
        std::optional<qint64> nullable;
    };
    // The two integer readers differ on fractions: the number 1.0 gives 1 in one and nothing in
    // the other, and -3.9 is cut to -3. A quoted "3.9" is no integer for either. Leading zeros do
    // not mean octal, so " 042 " is 42, while "-0x1F" is read as hexadecimal -31. The last number
    // is 2^53 + 1, which a double cannot hold, so it must not pass through one.
    const Case cases[]{
        {"null", "", false, -1, {}},
        {R"(" null ")", "", false, -1, {}},
        {"true", "true", true, -1, {}},
        {R"("YES")", "YES", true, -1, {}},
        {"1", "1", true, 1, 1},
        {"1.0", "1.0", false, 1, {}},
        {"-3.9", "-3.9", false, -3, {}},
        {R"("3.9")", "3.9", false, -1, {}},
        {R"(" 042 ")", "042", false, 42, 42},
        {R"("-0x1F")", "-0x1F", false, -31, -31},
        {R"("1F")", "1F", false, -1, {}},
        {"9007199254740993", "9007199254740993", false, 9007199254740993, 9007199254740993},
    };
    for (const Case& expected : cases) {
        SCOPED_TRACE(expected.value);
        const Json value = json(expected.value);
        EXPECT_EQ(collaborationText(value), expected.text);
        EXPECT_EQ(collaborationBool(value), expected.truth);
        EXPECT_EQ(collaborationInt(value, -1), expected.integer);
        EXPECT_EQ(collaborationNullableInt(value), expected.nullable);
    }
}

TEST(CollaborationValues, FindsTheFirstRowsThatAreNotEmpty) {
    // Entries that are not objects are dropped. In the second reply rows is preferred to items,
    // and in the third a list without objects sends the search on into data.
    for (const char* value : {R"([{"id": 1}, 2, "x"])", R"({"items": [{"id": 2}], "records": [], "rows": [{"id": 1}]})",
                              R"({"list": [3], "data": {"list": [{"id": 1}]}})"}) {
        EXPECT_EQ(collaborationRows(json(value)), QList<Json>{json(R"({"id": 1})")}) << value;
    }
    EXPECT_TRUE(collaborationRows("text").isEmpty());
}

TEST(CollaborationValues, TimesAreLocal) {
    // All three name one instant if local time is eight hours ahead of UTC: 23:08 UTC on 4 March
    // is 07:08 on 5 March. The fraction .900 is cut off, not rounded up.
    for (const char* text : {"2024-03-05 07:08:09.900", "2024-03-04T23:08:09Z", "2024-03-05 00:08:09+01:00"}) {
        const QDateTime time = collaborationDate(text).value();
        EXPECT_EQ(collaborationDateTimeText(time), "2024-03-05 07:08:09");
        EXPECT_EQ(collaborationDisplayTime(time), "3月5日 07:08");
    }
    EXPECT_FALSE(collaborationDate("tomorrow"));
}

TEST(CollaborationModels, OnlyANullKeyFallsBackToItsTwin) {
    EXPECT_TRUE(EnterpriseTask::fromJson(json(R"({"due_at": null, "dueAt": "2024-01-01"})")).dueAt);
    // An empty text counts as given, so it blocks the second key and leaves the task without a
    // date. The empty nick below blocks the name in the same way, and the label is made from the
    // uid.
    EXPECT_FALSE(EnterpriseTask::fromJson(json(R"({"due_at": "", "dueAt": "2024-01-01"})")).dueAt);
    EXPECT_EQ(CollaborationMember::fromJson(json(R"({"uid": "0007", "nick": "", "name": "林"})")).nick, "用户 0007");
    EXPECT_EQ(CollaborationMember::fromJson(json(R"({"name": "林", "collaborationNote": "财务"})")).displayName(),
              "林 · 财务");
    EXPECT_EQ(EnterpriseTaskMemberFeedback::fromJson(json(R"({"uid": 7, "id": 9})")).nick, "用户 7");
}

TEST(CollaborationModels, MissingAndUnknownValuesHaveDefaults) {
    const auto task = EnterpriseTask::fromJson(json(R"({"status": 9})"));
    EXPECT_EQ(task.priority, TaskPriority::normal);
    EXPECT_EQ(task.audienceType, TaskAudience::chosenFriends);
    // An unknown status keeps its number, and the label alone falls back to the one for a task not
    // yet started.
    EXPECT_EQ(qToUnderlying(task.status), 9);
    EXPECT_EQ(taskStatusLabel(task.status), "待开始");

    const auto approval = EnterpriseApproval::fromJson(json(R"({"amount": "nan", "status": "2"})"));
    EXPECT_EQ(approval.amount, 0.0);
    EXPECT_EQ(approval.currentStep, 1);
    EXPECT_EQ(approval.totalSteps, 1);
    EXPECT_EQ(approval.createTime, QDateTime::fromSecsSinceEpoch(0));
    EXPECT_EQ(approvalTypeLabel(approval.approvalType), "请假");
    EXPECT_EQ(approvalStatusLabel(approval.status), "已拒绝");
    // The same status reads differently in search results, so the two label functions are not
    // interchangeable.
    EXPECT_EQ(approvalSearchStatusLabel(approval.status), "已驳回");
}

TEST(CollaborationModels, AMeetingsStateFollowsItsStatusAndTheClock) {
    FakeClock clock;
    // Runs from 11:00 to 12:00; just the stored status varies.
    const auto meetingWith = [](int status) {
        return EnterpriseMeeting::fromJson(
            json(R"({"start_at": "2026-06-17 11:00:00", "end_at": "2026-06-17 12:00:00"})").with({{"status", status}}));
    };
    const auto labels = [&] {
        QStringList result;
        for (const int status : {0, 1, 2, 3}) {
            result.append(meetingWith(status).statusLabel());
        }
        return result.join(' ');
    };
    EXPECT_EQ(labels(), "计划中 进行中 已结束 已取消");
    // This lands inside the meeting, so a planned one now reads as running. One second more takes
    // it past the end, and a stored status of running no longer keeps it open.
    clock.advance(90min);
    EXPECT_EQ(labels(), "进行中 进行中 已结束 已取消");
    EXPECT_FALSE(meetingWith(3).ended());
    clock.advance(1s);
    EXPECT_EQ(labels(), "已结束 已结束 已结束 已取消");
    // ended() follows the clock even for a cancelled meeting, while its label stays cancelled.
    EXPECT_TRUE(meetingWith(3).ended());
}

} // namespace
} // namespace quorvia::testing
