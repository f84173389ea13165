/*
 * Checks the collaboration tab: which tool cards it shows, what they say for given counts, and how
 * it behaves on failure, on resizing and when a tool is switched off. The fixture signs a manager
 * in, sets the client switches and lets dashboardIs choose the counts that the server returns.
 * showPage then shows the tab, makes it active and waits for its first load, so later clicks meet
 * a page at rest. Some tests go on into the centres, the notices or the enterprise editor and
 * check what the tab does on return.
 */
#include "app/shell/app_screen_opener.h"
#include "base/files.h"
#include "core/diagnostics/kiv_operation_log.h"
#include "features/collaboration/ui/collaboration_page.h"
#include "standin/services/client_config.h"
#include "standin/services/media.h"
#include "support/auth/auth_fixture.h"
#include "support/chat_session/chat_device.h"
#include "support/environment.h"
#include "support/printers.h"
#include "support/standin/sample_files.h"
#include "support/ui/ui_driver.h"

#include <QJsonObject>
#include <QPointer>
#include <QTest>

namespace quorvia::testing {
namespace {

// Tests script this path to choose the counts and count its requests to detect a reload.
const QString kDashboard = "/collaboration/dashboard.tio_x";

/// A signed-in manager with the tasks and approvals switched on, schedules and meetings off.
class CollaborationPageScreens : public AuthTest {
protected:
    // The chat device is built before this body runs, so it is restarted after the sign-in and the
    // changed switches. The switches are awaited because the page chooses its cards by them.
    CollaborationPageScreens() {
        window.signIn(me);
        config.turn("isOpenEnterpriseSchedule", false);
        config.turn("isOpenMeeting", false);
        chat.restart();
        await(chat->loadClientSwitches());
    }

    CollaborationPage* showPage() {
        auto* page = ui.show(new CollaborationPage(state(), *chat.controller));
        page->setActive(true);
        ui.waitFor("任务中心");
        // The first load has ended once the refresh button takes taps again.
        waitUntil([this] { return ui.isEnabled("刷新"); });
        return page;
    }

    // The scripted reply stays in force for every later load, so the previous one is cancelled
    // before a new one takes over. Without a call to this, the test server answers with its own
    // counts.
    void dashboardIs(const QJsonObject& counts) {
        if (_dashboard) {
            _dashboard->cancel();
        }
        _dashboard = &server.script(kDashboard).reply(Reply::ok(counts)).always();
    }

    standin::ClientConfig& config = server.family<standin::ClientConfig>();
    ChatDevice chat{server, clock, me.id};
    UiDriver ui{{1280, 800}};
    AppScreenOpener opener{ui.navigator(), state()};
    // Points at a script that the server hands out; null until dashboardIs is first called.
    standin::Script* _dashboard = nullptr;
};

TEST_F(CollaborationPageScreens, ShowsTheSwitchedOnToolsAndKeepsTheirCountsThroughAFailure) {
    // A count of 100 is written out in the card's text, while the badge stops at 99+. The exact
    // limit shows in EachCardReadsItsCounts, where 99 is still shown as 99.
    dashboardIs({{"taskCount", 3}, {"reviewCount", 100}, {"canManage", true}});
    CollaborationPage* page = showPage();
    EXPECT_TRUE(ui.sees(server.world().enterprise().name));
    EXPECT_TRUE(ui.sees("3项待处理"));
    EXPECT_TRUE(ui.sees("100项待我审批"));
    EXPECT_TRUE(ui.sees("99+"));
    EXPECT_FALSE(ui.has("共享日程"));
    EXPECT_FALSE(ui.has("企业内部会议"));
    EXPECT_TRUE(ui.isEnabled("编辑企业信息"));
    ui.shoot("collaboration/page");

    standin::Script& outage = server.script(kDashboard).reply(Reply::fail("协作服务维护中")).always();
    // The pointer stays set, so the next dashboardIs cancels this same script once more.
    _dashboard->cancel();
    ui.click("刷新");
    EXPECT_TRUE(ui.sees("企业工具暂时无法同步"));
    EXPECT_TRUE(ui.sees("协作服务维护中"));
    EXPECT_TRUE(ui.sees("3项待处理")) << "the counts stay";
    ui.shoot("collaboration/page_failed");

    outage.cancel();
    dashboardIs({{"taskCount", 4}, {"reviewCount", 100}, {"canManage", true}});
    ui.click("重试");
    EXPECT_TRUE(ui.seesNo("企业工具暂时无法同步"));
    EXPECT_TRUE(ui.sees("4项待处理"));
    EXPECT_EQ(page->dashboard().reviewCount, 100);
}

TEST_F(CollaborationPageScreens, TheStripShowsTheFirstFailureOfALoad) {
    const QString profile = "/collaboration/profile.tio_x";
    showPage();
    server.script(profile).reply(Reply::fail("企业资料暂不可用"));
    ui.click("刷新");
    EXPECT_TRUE(ui.sees("企业资料暂不可用"));

    // Both requests of the reload fail, and the strip shows the dashboard's message alone. The
    // earlier part shows that a profile failure does appear when the dashboard loads well.
    server.script(kDashboard).reply(Reply::fail("协作服务维护中"));
    server.script(profile).reply(Reply::fail("企业资料暂不可用"));
    ui.click("重试");
    EXPECT_TRUE(ui.sees("协作服务维护中"));
    EXPECT_FALSE(ui.has("企业资料暂不可用"));
}

TEST_F(CollaborationPageScreens, EachCardReadsItsCounts) {
    config.turn("isOpenEnterpriseSchedule", true);
    config.turn("isOpenMeeting", true);
    chat.restart();
    await(chat->loadClientSwitches());
    // The first case has no counts or rights and yields the fallback texts; the second adds rights
    // and counts. In the third, 99 applications to review take precedence over the user's own 5,
    // so the card reads 99项待我审批 and not 5项审批中.
    const std::vector<std::pair<QJsonObject, QStringList>> cases{
        {{}, {"查看发给我的任务并汇报", "共享安排与提醒时间", "在线提交与审核", "普通成员仅可参加受邀会议"}},
        {{{"canCreateTask", true}, {"scheduleCount", 2}, {"myApprovalCount", 2}, {"canCreateMeeting", true}},
         {"按全平台或部分好友发布", "今日2项安排", "2项审批中", "管理员已获授权，可发起会议"}},
        {{{"taskCount", 1}, {"reviewCount", 99}, {"myApprovalCount", 5}}, {"1项待处理", "99项待我审批", "99"}},
    };
    dashboardIs(cases[0].first);
    CollaborationPage* page = showPage();
    for (const auto& [counts, texts] : cases) {
        dashboardIs(counts);
        // Awaits the load itself, so the texts are read after the new counts have arrived.
        await(page->loadDashboard());
        for (const QString& text : texts) {
            EXPECT_TRUE(ui.sees(text)) << text.toStdString();
        }
    }
    EXPECT_FALSE(ui.has("编辑企业信息")) << "only a manager edits the enterprise";
}

TEST_F(CollaborationPageScreens, TheGridHasFourColumnsFromNineHundredPixels) {
    config.turn("isOpenEnterpriseSchedule", true);
    chat.restart();
    await(chat->loadClientSwitches());
    showPage();
    // Compares the top edges of the task and approval cards, found by their texts. At 899 pixels
    // they sit in different rows and at 900 they share one again, which fixes the limit exactly.
    const auto sameRow = [this] {
        return ui.rectOf("按全平台或部分好友发布").top() == ui.rectOf("在线提交与审核").top();
    };
    EXPECT_TRUE(sameRow());
    ui.resize({899, 800});
    EXPECT_FALSE(sameRow());
    ui.shoot("collaboration/page_narrow", {899, 800});
    ui.resize({900, 800});
    EXPECT_TRUE(sameRow());
}

TEST_F(CollaborationPageScreens, NamesItselfInTheLogOnlyWhileItsTabIsShown) {
    KivOperationLog::setPage("sessions");
    // showPage is not used here because it makes the tab active, and the point is that a tab
    // merely built leaves the log's page alone. The log's page is static, so the test first sets a
    // known value.
    auto* page = ui.show(new CollaborationPage(state(), *chat.controller));
    ui.waitFor("任务中心");
    EXPECT_EQ(KivOperationLog::currentPage(), "sessions");
    page->setActive(true);
    ui.settle();
    EXPECT_EQ(KivOperationLog::currentPage(), "collaboration");

    ui.click("协作通知");
    ui.waitFor("暂无协作通知");
    // Sets the page name by hand; the sync that follows must not replace it, since the tab is
    // still active but covered by the notices.
    KivOperationLog::setPage("notices");
    page->requestSync();
    ui.settle();
    EXPECT_EQ(KivOperationLog::currentPage(), "notices") << "a covered tab stays quiet";
}

TEST_F(CollaborationPageScreens, TheEnterpriseCardOpensTheProfileAndReloadsAfterTheEditor) {
    dashboardIs({{"canManage", true}});
    showPage();
    ui.click("企业信息");
    EXPECT_TRUE(ui.sees("该企业已提交企业信息，成为Quorvia企业用户。"));
    ui.back();
    // Taken just before the editor opens. The editor is left without saving, and the dashboard
    // must still be loaded once more.
    const int loads = server.count(kDashboard);
    ui.click("编辑企业信息");
    ui.waitFor("保存");
    ui.back();
    waitUntil([&] { return server.count(kDashboard) == loads + 1; });
    ui.settle();
    EXPECT_TRUE(ui.has("企业工具"));
}

TEST_F(CollaborationPageScreens, TheTasksCountFollowsWhatTheCentreChanges) {
    showPage();
    EXPECT_TRUE(ui.sees("按全平台或部分好友发布"));
    ui.click("任务中心");
    // Closes the guide of the first visit, which this fixture does not mark as seen.
    ui.click("开始使用");
    ui.click("发布任务");
    ui.fill("任务标题", "季度客户回访");
    ui.click("保存");
    ui.waitFor("等待我确认");
    ui.back();
    EXPECT_TRUE(ui.sees("1项待处理"));
}

TEST_F(CollaborationPageScreens, ATapAsTheSwitchGoesOffOpensNothing) {
    showPage();
    // The card is deleted when its tool leaves the grid, and QPointer turns null then instead of
    // dangling.
    const QPointer<QWidget> card = ui.widget("任务中心");
    // The tap lands after the switch went off and before the grid follows it.
    bool tapped = false;
    QObject::connect(chat.controller.get(), &ChatController::changed, card, [&] {
        // std::exchange lets only the first changed signal through to the tap, so later signals
        // cannot click again.
        if (!std::exchange(tapped, true) && card && !chat.controller->featureFlags().isOpenEnterpriseTask) {
            QTest::mouseClick(card, Qt::LeftButton);
        }
    });
    config.turn("isOpenEnterpriseTask", false);
    await(chat->loadClientSwitches());
    ASSERT_TRUE(tapped);
    EXPECT_TRUE(ui.seesMessage("该企业工具当前未开启"));
    EXPECT_TRUE(ui.seesNo("任务中心"));
    EXPECT_FALSE(ui.has("搜索与筛选")) << "the centre was not opened";
}

TEST_F(CollaborationPageScreens, TheEnterpriseCardFetchesTheLogoThatTheServerNamesByItsPath) {
    // The store returns the path under which the server offers the picture. The profile passes
    // that path on unchanged, and the one request counted at the end shows that the card fetched
    // it from the server.
    const QString logo = server.family<standin::Media>().store("logo.png", readFile(writePicture("logo.png")));
    server.script("/collaboration/profile.tio_x")
        .reply(Reply::ok(QJsonObject{{"configured", true}, {"name", "星桥科技"}, {"logo", logo}, {"images", {}}}));
    await(state().refreshEnterpriseInfo());
    ASSERT_EQ(state().enterprise().value().logoUrl, logo);
    showPage();
    waitUntil([&] { return server.count(logo) == 1; });
}

TEST_F(CollaborationPageScreens, ALogoFromTheServerIsAlwaysAnAddress) {
    // The file really exists on disk, so a function that looked for local files first would find
    // it. A local path, a network share and a padded server path must all become http addresses,
    // and blanks give an empty one.
    const QString file = testPath("logo.png");
    writeFileAtomically(file, "png");
    for (const QString& reference : {file, QString("\\\\host\\share\\logo.png"), QString(" /upload/logo.png ")}) {
        EXPECT_TRUE(enterpriseLogoAddress(api(), reference).startsWith("http")) << reference.toStdString();
    }
    EXPECT_EQ(enterpriseLogoAddress(api(), "  "), "");
}

} // namespace
} // namespace quorvia::testing
