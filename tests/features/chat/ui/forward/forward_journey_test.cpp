#include "features/chat/ui/conversation/chat_page.h"
#include "shared/components/kit/content/indicators.h"
#include "support/chat_session/chat_device.h"
#include "support/chat_session/one_friend.h"
#include "support/standin/test_server.h"
#include "support/ui/ui_driver.h"
#include "support/waiting.h"

#include <gmock/gmock.h>

namespace quorvia::testing {
namespace {

using standin::Id;
using standin::Reply;
using standin::toUser;

const QString kLimitText = u"单次转发或群发最多1000个对象（单聊好友和群聊合计），请减少选择范围。"_s;

class ForwardScreens : public OneFriendTest {
protected:
    ForwardScreens() {
        chat.friends.addLabel(me, "项目组", {suQing, zhouNing});
        chat.addGroup(me, {peer, suQing}, "产品讨论群");
        chat.forwards.pace = 1;
    }

    /// Opens the chat with the peer, says something there, and forwards it from its menu.
    void forwardASentMessage() {
        app.start();
        app->openChat(app.chatWith(toUser(peer)));
        ui.push(new ChatPage(*app.controller));
        app.roundTrip();
        app.say("排期已确认，周五发布");
        ui.rightClick("排期已确认，周五发布");
        ui.click("转发");
        ui.waitFor("转发 1 条消息");
    }

    QString groupId() { return app->groups().isEmpty() ? QString() : app->groups().first().groupid; }

    const Id suQing = chat.addFriend(me, "苏晴");
    const Id zhouNing = chat.addFriend(me, "周宁");
    ChatDevice app{server, clock, me};
    UiDriver ui{QSize(900, 720)};
};

TEST_F(ForwardScreens, ForwardsToALabelAndAGroupOnAFreshProfileAndFollowsTheJob) {
    forwardASentMessage();
    // Nothing had loaded the directory before the picker.
    EXPECT_TRUE(ui.sees("好友（3）"));
    EXPECT_TRUE(ui.sees("群聊（1）"));
    ui.click("项目组");
    EXPECT_TRUE(ui.sees(u"UID %1 · 来自标签"_s.arg(suQing)));
    ui.click("苏晴");
    EXPECT_TRUE(ui.sees(u"UID %1"_s.arg(suQing)));
    EXPECT_TRUE(ui.isChecked("苏晴"));
    ui.click(u"群 "_s + groupId());
    // The friends who share the group come on demand, and each friend counts once.
    ui.click("选择后按需加载群内好友（单次最多1000人）");
    EXPECT_TRUE(ui.sees("已选择，群内好友去重合计 2 位"));
    EXPECT_TRUE(ui.sees(u"UID %1 · 来自标签"_s.arg(peer)));
    ui.shoot("chat/forward_picker");
    ui.click("转发给 4/1000 个对象");

    EXPECT_TRUE(ui.seesMessage("转发任务已提交：4 个对象，可继续聊天"));
    ui.waitFor("暂停转发");
    ui.shoot("chat/forward_banner");
    server.script("/chat/msgForwardPause.tio_x").reply(Reply::fail("服务繁忙"));
    ui.click("暂停转发");
    EXPECT_TRUE(ui.seesMessage("转发任务暂停失败：服务繁忙"));
    standin::Script& pausing = server.script("/chat/msgForwardPause.tio_x").hold();
    ui.click("暂停转发");
    waitUntil([&] { return pausing.waiting() == 1; });
    EXPECT_FALSE(ui.isEnabled("暂停转发"));
    EXPECT_TRUE(ui.isEnabled("关闭转发状态提示"));
    pausing.release();
    EXPECT_TRUE(ui.sees("继续转发"));
    EXPECT_TRUE(ui.sees(containing("任务已暂停，可继续聊天")));
    server.script("/chat/msgForwardResume.tio_x").reply(Reply::fail("服务繁忙"));
    ui.click("继续转发");
    EXPECT_TRUE(ui.seesMessage("转发任务继续失败：服务繁忙"));
    EXPECT_TRUE(ui.isEnabled("继续转发"));
    ui.click("继续转发");
    ui.waitFor("暂停转发");

    // A status read that fails keeps the last progress and offers a refresh, which submits nothing again.
    server.script("/chat/msgForwardStatus.tio_x").reply(Reply::fail("服务繁忙"));
    clock.advance(2s);
    EXPECT_TRUE(ui.sees("转发任务状态暂时无法同步"));
    EXPECT_TRUE(ui.sees(containing("；自动重试中，不会重新提交。")));
    ui.click("立即刷新转发进度");
    EXPECT_TRUE(ui.seesNo("转发任务状态暂时无法同步"));

    clock.advanceUntil([&] { return app->forwardTask() && app->forwardTask()->isFinished(); }, 2s);
    for (const Id reached : {peer, suQing, zhouNing}) {
        EXPECT_EQ(chat.messages(reached, toUser(me)).last().content, "排期已确认，周五发布");
    }
    EXPECT_EQ(server.count("/chat/msgForward.tio_x"), 1);
    // A finished job keeps only its outcome and the close button.
    EXPECT_TRUE(ui.sees("转发完成：4/4"));
    EXPECT_EQ(ui.count("暂停转发") + ui.count("继续转发") + ui.count("立即刷新转发进度"), 0);
    ui.click("关闭转发状态提示");
    EXPECT_TRUE(ui.seesNo("关闭转发状态提示"));
}

TEST_F(ForwardScreens, ChoosingEveryoneWaitsForTheDirectory) {
    standin::Script& directory = server.script("/chat/mailList").hold();
    forwardASentMessage();
    waitUntil([&] { return directory.waiting() == 1; });
    for (const char* everyone : {"全选全部（最多1000）", "全选好友（最多1000）", "全选群聊（最多1000）"}) {
        EXPECT_FALSE(ui.isEnabled(QString::fromUtf8(everyone))) << everyone;
    }

    directory.release();
    waitUntil([&] { return ui.isEnabled("全选全部（最多1000）"); });
    ui.click("全选全部（最多1000）");
    EXPECT_TRUE(ui.sees("转发给 4/1000 个对象"));
}

TEST_F(ForwardScreens, AClearStopsTheChoiceOfEveryoneThatIsStillLoading) {
    forwardASentMessage();
    ui.waitFor("选择后按需加载群内好友（单次最多1000人）");
    standin::Script& members = server.script("/friend/groupLabelFriendMembers.tio_x").hold();
    ui.click("全选全部（最多1000）");
    waitUntil([&] { return members.waiting() == 1; });
    ui.click("清空");
    members.release();
    // The chips take taps again once the load has ended.
    waitUntil([&] { return ui.isEnabled("全选全部（最多1000）"); });
    ui.settle();
    EXPECT_TRUE(ui.sees("转发给 0/1000 个对象"));
    EXPECT_FALSE(ui.isChecked("苏晴"));
}

TEST_F(ForwardScreens, RefusesTheThousandAndFirstTarget) {
    chat.addFriends(me, 997);
    forwardASentMessage();
    ui.click("全选好友（最多1000）");
    EXPECT_TRUE(ui.sees("转发给 1000/1000 个对象"));
    ui.click("全选群聊（最多1000）");
    EXPECT_TRUE(ui.seesMessage(kLimitText));
    EXPECT_TRUE(ui.sees("转发给 1000/1000 个对象"));
    // The limit itself is allowed.
    ui.click("转发给 1000/1000 个对象");
    EXPECT_TRUE(ui.seesMessage("转发任务已提交：1000 个对象，可继续聊天"));
    EXPECT_EQ(server.count("/chat/msgForward.tio_x"), 1);

    ui.rightClick("排期已确认，周五发布");
    ui.click("转发");
    ui.waitFor("群内好友");
    // The friends of the groups are loaded first; the rest is refused.
    ui.click("全选全部（最多1000）");
    EXPECT_TRUE(ui.sees("已选择，群内好友去重合计 2 位"));
    EXPECT_TRUE(ui.seesMessage(kLimitText));
    EXPECT_TRUE(ui.sees("转发给 2/1000 个对象"));
    EXPECT_FALSE(ui.isChecked("同事0001"));
    ui.click("全选好友（最多1000）");
    EXPECT_TRUE(ui.sees("转发给 1000/1000 个对象"));
    ui.click("清空");
    EXPECT_FALSE(ui.isEnabled("转发给 0/1000 个对象"));
    ui.click("全选群聊（最多1000）");
    EXPECT_TRUE(ui.sees("转发给 1/1000 个对象"));
    ui.back();
    EXPECT_TRUE(ui.seesNo("转发 1 条消息"));
    EXPECT_EQ(server.count("/chat/msgForward.tio_x"), 1);
}

TEST_F(ForwardScreens, AsksForACheckByHandWhenTheServerNamesNoJob) {
    server.script("/chat/msgForward.tio_x").reply(Reply::ok(QJsonObject{{"status", "queued"}, {"totalCount", 1}}));
    forwardASentMessage();
    ui.click(u"UID %1"_s.arg(suQing));
    ui.click("转发给 1/1000 个对象");
    EXPECT_TRUE(ui.seesMessage("服务端未返回任务编号，当前无法确认转发进度"));
    EXPECT_TRUE(
        ui.sees("服务器未回传任务号，页面无法跟踪；任务可能已执行并有部分成功。请先核对目标会话，勿重复转发。"));
    EXPECT_EQ(ui.count("暂停转发") + ui.count("继续转发") + ui.count("立即刷新转发进度"), 0);
    // Nothing can be followed, so nothing is asked of the server.
    clock.advance(10s);
    EXPECT_EQ(server.count("/chat/msgForwardStatus.tio_x"), 0);
    ui.click("关闭转发状态提示");
    EXPECT_TRUE(ui.seesNo(containing("服务器未回传任务号")));
}

TEST_F(ForwardScreens, StopsFollowingAJobOnceItsBannerIsClosed) {
    chat.forwards.pace = 0;
    forwardASentMessage();
    ui.click(u"UID %1"_s.arg(suQing));
    ui.click("转发给 1/1000 个对象");
    ui.waitFor("暂停转发");
    ui.click("关闭转发状态提示");
    EXPECT_TRUE(ui.seesNo("暂停转发"));
    const int polls = server.count("/chat/msgForwardStatus.tio_x");
    clock.advance(60s);
    EXPECT_EQ(server.count("/chat/msgForwardStatus.tio_x"), polls);
    EXPECT_FALSE(app->forwardTask());
}

TEST_F(ForwardScreens, KeepsTheSelectionWhenMembersOrLabelsCannotBeLoaded) {
    server.script("/friend/groupLabelFriendMembers.tio_x").reply(Reply::fail("群内好友加载失败"));
    forwardASentMessage();
    ui.click(u"UID %1"_s.arg(peer));
    ui.click("选择后按需加载群内好友（单次最多1000人）");
    EXPECT_TRUE(ui.seesMessage("群内好友加载失败"));
    EXPECT_TRUE(ui.sees("选择后按需加载群内好友（单次最多1000人）"));
    EXPECT_TRUE(ui.sees("转发给 1/1000 个对象"));
    // Choosing every friend needs the friends of every group first; without them it chooses nobody.
    server.script("/friend/groupLabelFriendMembers.tio_x").reply(Reply::fail("群内好友加载失败"));
    ui.click("全选好友（最多1000）");
    EXPECT_TRUE(ui.seesMessage("群内好友加载失败"));
    EXPECT_TRUE(ui.sees("转发给 1/1000 个对象"));
    ui.click("全选好友（最多1000）");
    EXPECT_TRUE(ui.sees("已选择，群内好友去重合计 2 位"));
    EXPECT_TRUE(ui.sees("转发给 3/1000 个对象"));
    ui.back();

    // Without labels the friends and groups can still be chosen.
    server.script("/friend/labelList.tio_x").reply(Reply::fail("分组加载失败"));
    ui.rightClick("排期已确认，周五发布");
    ui.click("转发");
    EXPECT_TRUE(ui.sees("好友（3）"));
    EXPECT_TRUE(ui.seesNo(ui::kBusyName.toString()));
    EXPECT_FALSE(ui.has("好友标签"));
    EXPECT_FALSE(ui.has("群内好友"));
    ui.click(u"UID %1"_s.arg(zhouNing));
    EXPECT_TRUE(ui.sees("转发给 1/1000 个对象"));
}

} // namespace
} // namespace quorvia::testing
