/*
 * Runs the whole application with two accounts in turn and follows what outlasts a single page:
 * the current page in the operation log, and whether a centre's guide was already seen. The log
 * must follow the tab that is shown, not the one that was merely built.
 */
#include "core/diagnostics/kiv_operation_log.h"
#include "standin/chat/chat.h"
#include "standin/world.h"
#include "support/app/app_test.h"
#include "support/printers.h"

namespace quorvia::testing {
namespace {

/// The whole application, with the tab on the rail.
class CollaborationTabJourney : public AppTest {
protected:
    standin::Account& me = server.world().addAccount(
        {.nick = "林晓", .loginName = "linxiao", .password = "secret-1", .phone = "13800000001", .privileged = true});
    standin::Account& colleague = server.world().addAccount(
        {.nick = "陈远", .loginName = "chenyuan", .password = "secret-2", .phone = "13800000002"});
};

TEST_F(CollaborationTabJourney, TheTabLogsItselfWhileShownAndACentresGuideShowsOncePerComputer) {
    startSignedIn(me);
    ui().click("联系人");
    EXPECT_EQ(KivOperationLog::currentPage(), "friends") << "the tab is built here, yet hidden";

    ui().click("协作");
    EXPECT_TRUE(ui().sees("企业工具"));
    EXPECT_EQ(KivOperationLog::currentPage(), "collaboration");
    ui().click("任务中心");
    EXPECT_TRUE(ui().sees("示例：准备季度客户回访"));
    ui().click("开始使用");
    EXPECT_TRUE(ui().sees("暂无任务"));
    ui().back();
    // Leaving the tab has to put the log back to the contacts page.
    ui().click("联系人");
    ui().settle();
    EXPECT_EQ(KivOperationLog::currentPage(), "friends");

    // Another account in another profile of the same computer.
    startSignedIn(colleague, 2);
    ui().click("协作");
    ui().click("任务中心");
    // The first account has already dismissed the guide, and that holds for this second account
    // and profile too. The help button still opens it on request.
    EXPECT_TRUE(ui().sees("发布给你或分享给你的任务会显示在这里"));
    EXPECT_FALSE(ui().has("示例：准备季度客户回访"));
    ui().click("使用说明与案例");
    EXPECT_TRUE(ui().sees("示例：准备季度客户回访"));
}

} // namespace
} // namespace quorvia::testing
