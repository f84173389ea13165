/*
 * Exercises the device page: reviewing sign-in requests, kicking devices offline, revoking trust,
 * and the attention mark on the profile tab. Much of it is about order, so tests hold or fail
 * single replies of the server and check that cards neither vanish, return nor move at the wrong
 * time. The records kept from the server show whether an action really arrived there.
 */
#include "features/mine/ui/devices/device_cards.h"
#include "features/mine/ui/hub/mine_tile.h"
#include "mine_fixture.h"
#include "standin/account/devices.h"

namespace quorvia::testing {
namespace {

using ::testing::ElementsAre;

const QString kList = "/login/devices.tio_x";

/// The window of the chat controller is a second device that is online, "办公室电脑".
class DeviceScreens : public MineTest {
protected:
    // Returns once the first list is shown. A script set on kList afterwards therefore meets a
    // reload and not the opening request.
    void openPage() {
        showTab();
        ui.click("登录设备管理");
        ui.waitFor("当前设备");
    }

    standin::Devices& devices = server.family<standin::Devices>();
};

TEST_F(DeviceScreens, ApprovesKicksAndRevokes) {
    const standin::Device& laptop = devices.add(me.id, "旧笔记本");
    const standin::DeviceApproval& approval = devices.requestApproval(me.id, "会议室平板");
    // The tab shows the mark from this state, so it is refreshed before the tab is opened.
    await(state().refreshDeviceAttention());
    showTab();
    EXPECT_TRUE(ui.sees(kAttentionName.toString()));
    ui.click("登录设备管理");
    EXPECT_TRUE(ui.sees("待审核登录"));
    // Only the office computer is online and can be kicked; it and the old laptop can both lose
    // their trust.
    EXPECT_EQ(ui.count("踢下线"), 1);
    EXPECT_EQ(ui.count("撤销信任"), 2);
    ui.shoot("mine/devices");

    ui.click("通过");
    EXPECT_TRUE(ui.seesNo("待审核登录"));
    EXPECT_EQ(approval.status, standin::DeviceApproval::Status::Approved);

    ui.click("踢下线");
    EXPECT_TRUE(ui.sees(containing("“办公室电脑”")));
    ui.click("确认");
    EXPECT_TRUE(ui.seesMessage("该设备已下线"));
    EXPECT_TRUE(ui.seesNo("在线"));
    // Waits for the kick to finish before the next action starts.
    EXPECT_TRUE(ui.seesNo("处理中…"));

    // Counting starts at 0, so this is the second button, that of the old laptop.
    ui.click(Target("撤销信任").nth(1));
    ui.click("确认");
    EXPECT_TRUE(ui.sees("已撤销"));
    EXPECT_FALSE(laptop.trusted);
    EXPECT_THAT(resultsOf("device."), ElementsAre("success", "success", "success"));

    ui.back();
    EXPECT_TRUE(ui.seesNo(kAttentionName.toString()));
}

// Each script fails one request. The cards stay through both failures, and the second rejection
// goes through and clears the reload's error as well.
TEST_F(DeviceScreens, KeepsTheListsWhenAReloadOrAnActionFails) {
    devices.requestApproval(me.id, "会议室平板");
    openPage();
    server.script(kList).reply(Reply::fail("设备列表暂不可用"));
    ui.click("刷新");
    EXPECT_TRUE(ui.sees("设备列表暂不可用"));
    EXPECT_TRUE(ui.has("办公室电脑"));

    server.script("/login/rejectDeviceLogin.tio_x").reply(Reply::fail("申请已失效"));
    ui.click("拒绝");
    EXPECT_TRUE(ui.seesMessage("申请已失效"));
    EXPECT_THAT(resultsOf("device.approval.reject"), ElementsAre("failure"));
    ui.click("拒绝");
    EXPECT_TRUE(ui.seesNo("会议室平板"));
    EXPECT_FALSE(ui.has("设备列表暂不可用"));
}

// The error must take no room from the cards. If they moved, a user about to press one button
// could hit another.
TEST_F(DeviceScreens, AReloadsErrorMovesNoCardUnderThePointer) {
    const standin::DeviceApproval& approval = devices.requestApproval(me.id, "会议室平板");
    openPage();
    standin::Script& failing = server.script(kList).reply(Reply::fail("设备列表暂不可用")).holdRequest();
    ui.click("刷新");
    waitUntil([&failing] { return failing.waiting() == 1; });
    // The pointer rests on the request while the reload's answer is under way.
    const QRect reject = ui.rectOf("拒绝");
    ui.hover("拒绝");
    failing.release();
    ui.waitFor("设备列表暂不可用");
    EXPECT_EQ(ui.rectOf("拒绝"), reject);

    // Clicks the remembered point instead of looking the button up again, as a resting pointer
    // would.
    ui.clickAt(reject.center());
    EXPECT_TRUE(ui.seesNo("会议室平板"));
    EXPECT_EQ(approval.status, standin::DeviceApproval::Status::Rejected);
    EXPECT_FALSE(ui.has("设备列表暂不可用"));
}

// The reload is asked for before the rejection and answered after it, so its reply must not
// overrule what the user has done since.
TEST_F(DeviceScreens, ASlowRefreshDoesNotBringBackAReviewedSignIn) {
    devices.requestApproval(me.id, "会议室平板");
    openPage();
    standin::Script& slow = server.script(kList).hold();
    ui.click("刷新");
    waitUntil([&slow] { return slow.waiting() == 1; });
    ui.click("拒绝");
    EXPECT_TRUE(ui.seesNo("会议室平板"));

    slow.release();
    // A further request is awaited so that the released reply has come in before the check that
    // nothing returned.
    await(repository().devices().accountDevices());
    EXPECT_FALSE(ui.has("会议室平板"));
    EXPECT_FALSE(state().hasDeviceAttention());
}

TEST_F(DeviceScreens, EachCardStaysBusyUntilItsOwnRequestEnds) {
    devices.requestApproval(me.id, "会议室平板");
    devices.requestApproval(me.id, "前台电脑");
    openPage();
    standin::Script& held = server.script("/login/approveDeviceLogin.tio_x").holdRequest().times(2);
    ui.click(Target("通过").nth(0));
    waitUntil([&] { return held.waiting() == 1; });
    // The first card is busy and offers no button, so the only "通过" left belongs to the second
    // card.
    ui.click("通过");
    waitUntil([&] { return held.waiting() == 2; });

    held.releaseOne();
    // The first approval ends with a reload of the lists, whose reply comes before that of a later request.
    waitUntil([&] { return server.count(kList) == 2; });
    await(repository().devices().accountDevices());
    ui.settle();
    EXPECT_TRUE(ui.has("待审核登录"));
    EXPECT_FALSE(ui.has("通过")) << "the card whose request still runs takes no second one";
    EXPECT_FALSE(ui.has("拒绝"));
    held.release();
}

TEST(DeviceTime, IsLocalAndEmptyWhereUnknownOrBeyondTheCalendar) {
    // Built from local time and read back as local time, so the result holds in any time zone.
    EXPECT_EQ(deviceTime(QDateTime({2026, 3, 7}, {9, 5}).toSecsSinceEpoch()), "2026-03-07 09:05");
    EXPECT_EQ(deviceTime(0), "");
    // QDateTime counts in milliseconds, and this many seconds times 1000 no longer fits into 64
    // bits.
    EXPECT_EQ(deviceTime(std::numeric_limits<qint64>::max()), "");
}

} // namespace
} // namespace quorvia::testing
