/*
 * Drives the approval screens through the UI against a test server, and checks the amount,
 * reviewer and card-action rules directly as plain functions. The fixture's openCentre puts an
 * ApprovalCenterPage on the one shared window for whichever device it is given, so a test can play
 * the applicant and then each reviewer in turn. Applications come either from the form or from
 * file(), which goes to the server without touching the page. Scripts on the server hold or fail
 * replies to fix the order of events, and the changes counter records what the pages report back.
 */
#include "base/files.h"
#include "features/collaboration/ui/approvals/approval_center_page.h"
#include "features/collaboration/ui/approvals/approval_rules.h"
#include "features/collaboration/ui/common/module_guide.h"
#include "standin/chat/chat.h"
#include "support/chat_session/chat_device.h"
#include "support/collaboration/collaboration_people.h"
#include "support/environment.h"
#include "support/printers.h"
#include "support/services/fake_shell.h"
#include "support/standin/test_server.h"
#include "support/ui/picker_steps.h"
#include "support/ui/ui_driver.h"
#include "support/waiting.h"

#include <gmock/gmock.h>

namespace quorvia::testing {
namespace {

using standin::Id;
using standin::Reply;

// The text is trimmed and must be a number as a whole: " 86 " reads as 86 and "1e2" as 100, while
// "1.5元" and "1,5" give nothing. Infinity, NaN and the overflowing "1e400" are refused too. The
// lower limit lies between "0.004", which would show as 0.00 with two decimals, and the accepted
// "0.01".
TEST(ApprovalRules, AmountsMustBeSentAsMoreThanNothing) {
    const struct {
        QString typed;
        std::optional<double> read;
    } cases[] = {
        {"12.5", 12.5}, {" 86 ", 86.0}, {"0.01", 0.01}, {"1e2", 100.0}, {"0", {}},     {"-3", {}},  {"", {}},
        {"十元", {}},   {"0.004", {}},  {"inf", {}},    {"nan", {}},    {"1e400", {}}, {"1,5", {}}, {"1.5元", {}},
    };
    for (const auto& [typed, read] : cases) {
        EXPECT_EQ(readReimbursementAmount(typed), read) << typed.toStdString();
    }
}

TEST(ApprovalRules, ReviewersGoInMemberOrderAndCardsByTheirList) {
    QList<CollaborationMember> members;
    QStringList ticked;
    // Members end up ordered 1 to 12 and the ticks 12 to 1, so the two orders can be told apart.
    // The result follows the members and stops at ten, which leaves out 11 and 12; the unknown
    // "99" is absent as well.
    for (int index = 12; index >= 1; --index) {
        members.prepend({.uid = QString::number(index), .nick = "成员" + QString::number(index)});
        ticked.append(QString::number(index));
    }
    members[1].collaborationNote = "财务";
    EXPECT_EQ(approvalReviewersFrom(ticked + QStringList{"99"}, members),
              QStringList({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
    // The viewer "1" reads as 自己, "2" carries the note set above, and "99", which no member has,
    // falls back to its number instead of vanishing from the chain.
    EXPECT_EQ(approvalPeopleText({"1", "2", "99"}, members, "1"), "自己 → 成员2 · 财务 → 用户 99");
    EXPECT_EQ(approvalPeopleText({}, members, "1"), "请选择");

    // List, status and viewer decide the actions together: the applicant withdraws from their own
    // list, a reviewer reviews but cannot upload, and an approved application offers no review
    // even in the review list.
    const EnterpriseApproval mine{.applicantUid = "1", .status = ApprovalStatus::pending};
    const ApprovalListMode review = ApprovalListMode::awaitingMyReview;
    EXPECT_TRUE(approvalCardActions(mine, ApprovalListMode::mine, "1").withdraw);
    EXPECT_FALSE(approvalCardActions(mine, ApprovalListMode::mine, "1").review);
    EXPECT_TRUE(approvalCardActions(mine, review, "2").review);
    EXPECT_FALSE(approvalCardActions(mine, review, "2").upload);
    EXPECT_FALSE(approvalCardActions({.status = ApprovalStatus::approved}, review, "2").review);
}

/// A signed-in user with two friends, who have windows of their own when a test opens them.
class ApprovalScreens : public CollaborationPeople {
protected:
    // A first visit would otherwise bring up the module's guide over the centre and get in the way
    // of the clicks.
    ApprovalScreens() { markCollaborationGuideSeen(CollaborationModule::approval); }

    // The client is kept in _clients because the repository works through its api after this
    // returns. Holding it by unique_ptr keeps its address fixed when the vector grows.
    CollaborationRepository as(Id uid) {
        _clients.push_back(std::make_unique<TestClient>(server, server.world().account(uid)));
        return CollaborationRepository(_clients.back()->api);
    }

    // Pages of every device share the one changes counter, so a test that opens several centres
    // counts their reports together.
    ApprovalCenterPage* openCentre(ChatDevice& device) {
        auto* page = new ApprovalCenterPage(CollaborationRepository(device.client.api), *device.controller,
                                            [this] { ++changes; });
        ui.push(page, "approval_center");
        return page;
    }

    // Creates the application through a client of its own, so no open page hears of it and changes
    // stays as it was. An amount is set for a reimbursement and left out for the other types.
    void file(Id applicant, ApprovalType type, const QString& reason, QStringList reviewers) {
        await(as(applicant).createApproval(
            {.type = type,
             .reason = reason,
             .amount = type == ApprovalType::reimbursement ? std::optional(20.0) : std::nullopt,
             .reviewerUids = std::move(reviewers)}));
    }

    /// Opens the form of a kind of application, such as "报销申请", from the centre; true once its form shows.
    [[nodiscard]] bool startApplication(const QString& kind) {
        ui.click("发起申请");
        ui.click(kind);
        return ui.sees(kind + "说明");
    }

    static QString uid(Id id) { return QString::number(id); }

    ChatDevice app{server, clock, me};
    int changes = 0;
    // Declared after app and changes, so it is destroyed before them; the pages opened on it refer
    // to both.
    UiDriver ui{{1280, 800}};

private:
    std::vector<std::unique_ptr<TestClient>> _clients;
};

TEST_F(ApprovalScreens, AnApplicationGoesThroughTwoReviewers) {
    openCentre(app);
    EXPECT_TRUE(ui.sees("暂无审批申请"));
    ASSERT_TRUE(startApplication("报销申请"));
    EXPECT_TRUE(ui.has("¥ "));
    ui.fill("报销金额", "0.004");
    ui.fill("报销申请说明", "客户拜访打车费");
    // The names are ticked with 博文 first, yet the chain reads 安然 → 博文, because reviewers go in
    // member order. That makes ann the first level and bo the second in the steps below.
    choosePeople(ui, "审批人（按顺序）", {"博文", "安然"});
    EXPECT_TRUE(ui.sees("安然 → 博文"));
    ui.shoot("collaboration/approval_form");
    ui.click("提交");
    EXPECT_TRUE(ui.seesMessage("请输入正确的报销金额"));
    ui.fill("报销金额", "86.5");
    ui.click("提交");
    ASSERT_TRUE(ui.sees("报销金额 ¥86.50"));
    EXPECT_TRUE(ui.has("审批进度：第 1 / 2 级"));
    EXPECT_TRUE(ui.has("待审批"));
    EXPECT_EQ(changes, 1);

    ASSERT_TRUE(startApplication("采购申请"));
    ui.fill("采购申请说明", "采购投影仪");
    choosePeople(ui, "审批人（按顺序）", {"安然"});
    ui.click("提交");
    ASSERT_TRUE(ui.sees("采购投影仪"));
    ui.shoot("collaboration/approval_center");
    // The menu entry only asks; the application goes once 撤销 is clicked in the confirmation.
    // Withdrawing it also leaves ann a single application to review, so her list is empty after
    // one approval.
    ui.select("更多", "撤销申请");
    ui.click("撤销");
    EXPECT_TRUE(ui.seesNo("采购投影仪"));
    ui.back();

    ChatDevice first{server, clock, ann};
    openCentre(first);
    ui.click("待我审批");
    ui.click("通过");
    ui.click("确定");
    EXPECT_TRUE(ui.sees("暂无待审批申请"));
    ui.back();

    ChatDevice second{server, clock, bo};
    openCentre(second);
    ui.click("待我审批");
    ASSERT_TRUE(ui.sees("审批进度：第 2 / 2 级"));
    ui.click("拒绝");
    // A reason of blanks counts as none. The test has to start again from 拒绝 after the message.
    ui.fill("请填写拒绝原因", "   ");
    ui.click("确定");
    EXPECT_TRUE(ui.seesMessage("拒绝时请填写原因"));
    ui.click("拒绝");
    ui.fill("请填写拒绝原因", "发票抬头不对");
    ui.click("确定");
    EXPECT_TRUE(ui.sees("暂无待审批申请"));
    ui.back();

    openCentre(app);
    ui.click("已办结");
    // This pending leave is on the server before the search runs. If the finished list let it in,
    // its 更多 button would appear and fail the check below.
    file(me, ApprovalType::leave, "年假两天", {uid(ann)});
    ui.click("搜索审批");
    // The blanks around the keyword must not count, since the reason 客户拜访打车费 contains 打车 without
    // them.
    ui.fill("申请人或申请说明", " 打车 ");
    ui.click("搜索");
    ASSERT_TRUE(ui.sees("审批意见：发票抬头不对"));
    EXPECT_TRUE(ui.has("已拒绝"));
    EXPECT_FALSE(ui.has("更多")) << "a finished application cannot be withdrawn";
    ui.click("查看审批流程");
    EXPECT_TRUE(ui.sees("审批流程"));
    EXPECT_TRUE(ui.has("已通过"));
    EXPECT_TRUE(ui.has("已驳回"));
    ui.shoot("collaboration/approval_steps");
}

TEST_F(ApprovalScreens, OldCardsKeepTheActionsOfTheirOwnList) {
    file(me, ApprovalType::leave, "调休半天", {uid(ann)});
    openCentre(app);
    ASSERT_TRUE(ui.sees("调休半天"));
    // Holds the reply to the 待我审批 request, so the page sits between two lists: the tab has moved
    // on while the cards still come from 我发起的. Those cards keep 更多 and gain no 通过, but 发起申请 goes
    // at once because it follows the tab.
    standin::Script& slow = server.script(collaborationPath("approvalList")).hold();
    ui.click("待我审批");
    waitUntil([&] { return slow.waiting() == 1; });
    EXPECT_TRUE(ui.has("调休半天")) << "the old list stays until the new one arrives";
    EXPECT_FALSE(ui.has("通过"));
    EXPECT_TRUE(ui.has("更多"));
    EXPECT_FALSE(ui.has("发起申请"));

    // This request is answered while the earlier one is still held. Releasing that one afterwards
    // delivers the replies in reverse order, and settling gives the late one time to do harm if it
    // were applied.
    ui.click("已办结");
    EXPECT_TRUE(ui.sees("暂无已办结审批"));
    slow.release();
    ui.settle();
    EXPECT_TRUE(ui.seesNo("调休半天")) << "the older reply came last and is dropped";
    EXPECT_TRUE(ui.has("暂无已办结审批"));
}

TEST_F(ApprovalScreens, AReloadThatChangesNothingLeavesAnOpenCardMenuOpen) {
    file(me, ApprovalType::leave, "调休半天", {uid(ann)});
    const ApprovalCenterPage* centre = openCentre(app);
    ASSERT_TRUE(ui.sees("调休半天"));
    ASSERT_TRUE(menuOutlivesAnUnchangedReload(ui, server, centre, "approvalList", "撤销申请"))
        << "the reply held the same application";
    // The menu must still work and not just be visible: its entry leads on to the confirmation.
    ui.click("撤销申请");
    EXPECT_TRUE(ui.sees("撤销"));
}

TEST_F(ApprovalScreens, OnlyThePendingApplicantUploadsWhileEveryoneOpens) {
    FakeShell shell;
    file(me, ApprovalType::businessTrip, "上海客户现场支持", {uid(ann)});
    openCentre(app);
    ui.click("申请附件");
    EXPECT_TRUE(ui.sees("暂无附件"));
    // The content is plain text despite the name, so the reviewer's opened copy can be compared
    // with it byte for byte at the end.
    writeFileAtomically(testPath("行程单.pdf"), "去程 周一 08:00");
    ui.files().willChoose({testPath("行程单.pdf")});
    ui.click("上传");
    EXPECT_TRUE(ui.sees("行程单.pdf"));
    ui.back();
    ui.back();

    ChatDevice reviewer{server, clock, ann};
    openCentre(reviewer);
    ui.click("待我审批");
    ui.click("申请附件");
    ASSERT_TRUE(ui.sees("行程单.pdf"));
    EXPECT_FALSE(ui.has("上传"));
    ui.click("行程单.pdf");
    waitUntil([&] { return shell.opened.size() == 1; });
    EXPECT_EQ(readFile(shell.opened.value(0)), "去程 周一 08:00");
}

TEST_F(ApprovalScreens, AFailedLoadShowsOnlyOverAnEmptyList) {
    // The first failure meets the opening load and the second the first 重新加载, which is why the
    // button is clicked twice before the list arrives. Creating the application below uses another
    // path and takes neither.
    server.script(collaborationPath("approvalList")).reply(Reply::fail("审批服务维护中")).times(2);
    openCentre(app);
    EXPECT_TRUE(ui.sees("审批加载失败"));
    EXPECT_TRUE(ui.has("审批服务维护中"));
    file(me, ApprovalType::sealUse, "合同盖章", {uid(bo)});
    ui.click("重新加载");
    ui.click("重新加载");
    EXPECT_TRUE(ui.sees("合同盖章"));
}

TEST_F(ApprovalScreens, ALeaveAsksForAPeriodBeforeItsReviewers) {
    openCentre(app);
    ASSERT_TRUE(ui.sees("暂无审批申请"));
    ASSERT_TRUE(startApplication("请假申请"));
    EXPECT_FALSE(ui.has("报销金额"));
    EXPECT_TRUE(ui.has("6月17日 11:30"));
    EXPECT_TRUE(ui.has("6月17日 19:30"));
    // The form starts with 11:30 to 19:30. A start of 20:00 lies past that end, so the end becomes
    // 20:00 plus eight hours, 04:00 on the next day.
    pickDayAndTimeFor(ui, "开始时间", "2026年6月17日", "20时");
    EXPECT_TRUE(ui.has("6月18日 04:00")) << "a start past the end moves the end to eight hours later";
    // Sets the end equal to the start, which is refused: the end has to be strictly later. The
    // period is checked before the reviewers, so their message appears only once the period is
    // valid.
    pickDayAndTimeFor(ui, "结束时间", "2026年6月17日", "20时");
    ui.fill("请假申请说明", "家中有事");
    ui.click("提交");
    EXPECT_TRUE(ui.seesMessage("结束时间必须晚于开始时间"));
    pickDayAndTimeFor(ui, "结束时间", "2026年6月18日", "09时");
    ui.click("提交");
    EXPECT_TRUE(ui.seesMessage("请至少选择一名审批人"));

    choosePeople(ui, "审批人（按顺序）", {"安然"});
    choosePeople(ui, "抄送人员（可选）", {"安然", "自己", "博文"});
    EXPECT_TRUE(ui.sees("博文"));
    ui.click("提交");
    ASSERT_TRUE(ui.sees("家中有事"));
    EXPECT_TRUE(ui.has("6月17日 20:00 至 6月18日 09:00"));

    // A single request shows that the two refused submits sent nothing.
    const QList<standin::Request> created = requestsTo("approvalCreate");
    ASSERT_EQ(created.size(), 1);
    EXPECT_EQ(created[0].form["startAt"], "2026-06-17 20:00:00");
    EXPECT_EQ(created[0].form["endAt"], "2026-06-18 09:00:00");
    EXPECT_FALSE(created[0].form.contains("amount"));
    EXPECT_EQ(created[0].form["reviewerUids"], uid(ann));
    EXPECT_EQ(created[0].form["ccUids"], uid(bo)) << "neither the reviewer nor the unticked applicant";
}

TEST_F(ApprovalScreens, TheKeywordStaysUntilItIsSearchedAgainOrCleared) {
    file(me, ApprovalType::leave, "调休半天", {uid(ann)});
    file(me, ApprovalType::purchase, "采购显示器", {uid(ann)});
    openCentre(app);
    ASSERT_TRUE(ui.sees("采购显示器"));
    // Lists the keyword of each list request in order, with "-" for a request that carried none.
    // Opening gives "-", the search 调休, and the two tab changes 调休 again, so the keyword outlives
    // a change of list.
    const auto keywords = [this] {
        QStringList sent;
        for (const auto& request : requestsTo("approvalList")) {
            sent.append(request.query.find("keyword").value_or("-"));
        }
        return sent;
    };
    ui.click("搜索审批");
    ui.fill("申请人或申请说明", "调休");
    ui.click("搜索");
    EXPECT_TRUE(ui.seesNo("采购显示器"));
    ui.click("待我审批");
    ui.click("我发起的");
    EXPECT_TRUE(ui.sees("调休半天"));
    EXPECT_FALSE(ui.has("采购显示器"));

    ui.click("搜索审批");
    EXPECT_EQ(ui.textOf("申请人或申请说明"), "调休");
    ui.back();
    ui.settle();
    EXPECT_THAT(keywords(), ::testing::ElementsAre("-", "调休", "调休", "调休")) << "dismissing loads nothing";

    ui.click("搜索审批");
    ui.click("清空");
    EXPECT_TRUE(ui.sees("采购显示器"));
    EXPECT_EQ(keywords().last(), "-");
}

TEST_F(ApprovalScreens, OneReviewRunsAtATime) {
    file(me, ApprovalType::leave, "调休半天", {uid(ann)});
    ChatDevice reviewer{server, clock, ann};
    openCentre(reviewer);
    ui.click("待我审批");
    ASSERT_TRUE(ui.sees("调休半天"));
    // With the review held on its way, both buttons must be disabled, or a second tap could send
    // another decision for the same application.
    standin::Script& slow = server.script(collaborationPath("approvalReview")).holdRequest();
    ui.click("通过");
    ui.click("确定");
    waitUntil([&] { return slow.waiting() == 1; });
    EXPECT_FALSE(ui.isEnabled("通过"));
    EXPECT_FALSE(ui.isEnabled("拒绝"));
    slow.release();
    EXPECT_TRUE(ui.sees("暂无待审批申请"));
    // Counts the review alone, as the application came from file().
    EXPECT_EQ(changes, 1);
}

} // namespace
} // namespace quorvia::testing
