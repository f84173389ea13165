#include "core/diagnostics/kiv_operation_log.h"
#include "features/chat/ui/conversation/chat_page.h"
#include "standin/chat/media/samples.h"
#include "support/chat_session/chat_device.h"
#include "support/chat_session/one_friend.h"
#include "support/navigation/null_screen_opener.h"
#include "support/services/recorded_log.h"
#include "support/standin/test_server.h"
#include "support/ui/ui_driver.h"
#include "support/waiting.h"

#include <QPointer>

#include <gmock/gmock.h>

namespace quorvia::testing {
namespace {

using standin::Id;
using standin::Reply;
using standin::toUser;
using ::testing::Contains;
using ::testing::Not;

/// Notes the reports it is asked to open; the report screen has tests of its own.
class ReportOpener final : public NullScreenOpener {
public:
    // Stores an empty string for a chat without a peer, so such a call would still show up in the
    // list. The task is ready at once, so the caller is not kept waiting for a screen.
    Task<> openChatReport(ChatController&, const KivChat& chat) override {
        reported.append(chat.peerUid().value_or(QString()));
        return Task<>::ready();
    }

    QStringList reported;
};

// Members are initialised in the order of their declaration, and that order counts: the label is
// created on the server before the device that will load it.
class PeerSettingsScreens : public OneFriendTest {
protected:
    // The chat is opened in the controller before its page is pushed, and the settings are reached
    // through the page's own button. The final wait makes sure that callers start with the
    // settings on screen.
    void openSettings() {
        app.start();
        app->openChat(app.chatWith(toUser(peer)));
        chatPage = new ChatPage(*app.controller);
        ui.push(chatPage);
        app.roundTrip();
        ui.click("聊天设置");
        ui.waitFor("修改备注名");
    }

    /// Deletes the peer from the settings of a chat in a window of that width; answers whether the chat went too.
    bool chatClosesAfterDeletingAt(int width) {
        // The width is set before anything is opened, so the chat page is laid out for it from the
        // beginning.
        ui.resize({width, 720});
        openSettings();
        // The first button only asks for confirmation; the second one, "删除", carries it out.
        ui.click("删除好友");
        ui.click("删除");
        EXPECT_TRUE(ui.seesNo("修改备注名"));
        EXPECT_FALSE(chat.state.friendsOf(me).contains(peer));
        app.roundTrip();
        ui.settle();
        // The page counts as closed if it was destroyed, which turns the `QPointer` null, or if it
        // has ended but still exists. The null check has to come first, as it guards the call.
        return !chatPage || chatPage->hasEnded();
    }

    standin::chat::Friendship& friendship() { return chat.friends.friendship(me, peer); }
    // Searches by name because labels are keyed by id on the server. Yields nothing if no label
    // matches, so callers assert on the result before they dereference it.
    std::optional<Id> labelNamed(const QString& name) {
        for (const auto& [id, label] : chat.state.mailbox(me).labels) {
            if (label == name) {
                return id;
            }
        }
        return std::nullopt;
    }

    const Id colleagues = chat.friends.addLabel(me, "同事");
    ChatDevice app{server, clock, me};
    ReportOpener opener;
    // The default width equals the wide case tested below, where the chat stays open beside the
    // list.
    UiDriver ui{QSize(900, 720)};
    // A `QPointer` becomes null when the page is deleted, so it can be examined after the page is
    // gone.
    QPointer<ChatPage> chatPage;
};

TEST_F(PeerSettingsScreens, ChangesTheRemarkAndTheLabels) {
    // Created before the page opens, so the events of opening and of the first refresh are
    // recorded.
    RecordedLog log;
    openSettings();
    // The outcome is read from the last refresh event, so both events must have been written
    // before it is examined.
    waitUntil([&] { return log.events("peer.settings_refresh").size() == 2; });
    EXPECT_EQ(log.events("peer.settings_open").size(), 1);
    const Json refreshed = log.events("peer.settings_refresh").last();
    EXPECT_EQ(refreshed["result"].text(), "success");
    // The single label is "同事" from the fixture.
    EXPECT_EQ(refreshed["details"]["labelCount"].asInteger(), 1);
    EXPECT_EQ(refreshed["targetType"].text(), "user");
    EXPECT_EQ(refreshed["targetId"].text(), QString::number(peer));
    EXPECT_EQ(KivOperationLog::currentPage(), "peer_settings");
    EXPECT_TRUE(ui.sees("未设置备注"));
    EXPECT_TRUE(ui.sees("单聊"));
    // This peer has no avatar picture to enlarge; the avatar test at the end covers the enabled
    // state.
    EXPECT_FALSE(ui.isEnabled("头像"));
    EXPECT_TRUE(ui.sees("对方当前离线"));
    ui.shoot("chat/peer_settings");

    ui.click("修改备注名");
    ui.fill("请输入备注名", "陈工");
    ui.click("保存");
    EXPECT_TRUE(ui.sees("陈工"));
    EXPECT_EQ(friendship().remark, "陈工");
    // The remark names the peer, before the nickname.
    EXPECT_EQ(ui.count("陈远"), 0);
    ui.click("修改备注名");
    // Saving an empty field is allowed and removes the remark, in contrast to the label name
    // below.
    ui.fill("请输入备注名", "");
    ui.click("保存");
    EXPECT_TRUE(ui.sees("未设置备注"));
    EXPECT_EQ(friendship().remark, "");

    ui.click("同事");
    EXPECT_TRUE(ui.seesMessage("分组已更新"));
    EXPECT_THAT(friendship().labels, Contains(colleagues));
    // The same entry toggles: the first click added the peer to the label, this one takes it out
    // again.
    ui.click("同事");
    EXPECT_TRUE(ui.seesMessage("分组已更新"));
    EXPECT_THAT(friendship().labels, Not(Contains(colleagues)));

    ui.click("新增好友分组");
    // Blanks alone do not make a name, so saving is blocked. "  客户  " in the next attempt is
    // accepted and stored as "客户".
    ui.fill("请输入分组名称", "   ");
    EXPECT_FALSE(ui.isEnabled("保存"));
    ui.fill("请输入分组名称", "  客户  ");
    ui.click("保存");
    EXPECT_TRUE(ui.seesMessage("分组已新增"));
    ASSERT_TRUE(labelNamed("客户"));
    // Creating a label from this page also puts the peer into it, without a further click.
    EXPECT_THAT(friendship().labels, Contains(*labelNamed("客户")));
    EXPECT_TRUE(ui.isChecked("客户"));

    ui.click("举报");
    EXPECT_THAT(opener.reported, ::testing::ElementsAre(QString::number(peer)));
}

TEST_F(PeerSettingsScreens, TurnsInvisibilityBackWhenRefusedAndDeletesTheFriend) {
    openSettings();
    // Both paths get a refusal, so the first attempt fails whichever of them the switch uses.
    for (const char* path : {"/friend/setInvisibleTo.tio_x", "/friend/onlineInvisible.tio_x"}) {
        server.script(path).reply(Reply::fail("隐身设置失败"));
    }
    ui.click("对 TA 隐身");
    EXPECT_TRUE(ui.seesMessage("隐身设置失败"));
    EXPECT_FALSE(ui.isChecked("对 TA 隐身"));
    EXPECT_TRUE(ui.sees("对方可以看到你的在线状态"));

    // The refusal was scripted for one answer, so the same click now succeeds and the switch stays
    // on.
    ui.click("对 TA 隐身");
    EXPECT_TRUE(ui.seesMessage("已对对方隐身"));
    EXPECT_TRUE(ui.isChecked("对 TA 隐身"));
    EXPECT_TRUE(chat.state.mailbox(me).invisibleTo.contains(peer));

    ui.click("删除好友");
    // Cancelling the confirmation must leave the friendship untouched before the real deletion is
    // tried.
    ui.click("取消");
    EXPECT_TRUE(chat.state.friendsOf(me).contains(peer));
    ui.click("删除好友");
    ui.click("删除");
    EXPECT_TRUE(ui.seesNo("修改备注名"));
    EXPECT_FALSE(chat.state.friendsOf(me).contains(peer));
    EXPECT_FALSE(app->activeChat());
}

TEST_F(PeerSettingsScreens, KeepsWhatItShowsWhenAChangeIsRefused) {
    openSettings();
    // Refuses a single request. The label must be left unticked on screen and unchanged on the
    // server.
    server.script("/friend/addLabelForFriend.tio_x").reply(Reply::fail("分组更新失败"));
    ui.click("同事");
    EXPECT_TRUE(ui.seesMessage("分组更新失败"));
    EXPECT_FALSE(ui.isChecked("同事"));
    EXPECT_THAT(friendship().labels, Not(Contains(colleagues)));
    // The next toggle still adds the peer: the refused one left nothing behind.
    ui.click("同事");
    EXPECT_TRUE(ui.seesMessage("分组已更新"));
    EXPECT_TRUE(ui.isChecked("同事"));

    server.script("/friend/modifyRemarkname.tio_x").reply(Reply::fail("备注修改失败"));
    ui.click("修改备注名");
    ui.fill("请输入备注名", "陈工");
    ui.click("保存");
    EXPECT_TRUE(ui.seesMessage("备注修改失败"));
    EXPECT_TRUE(ui.sees("未设置备注"));
    // After a refusal the button has to be usable again, or the user could not retry.
    EXPECT_TRUE(ui.isEnabled("修改备注名"));
}

TEST_F(PeerSettingsScreens, HoldsOnlyTheSwitchAndTheRefreshWhileARefreshRuns) {
    openSettings();
    // Waits until the refresh that runs on opening is over; the button is disabled during it, and
    // the click below would have no effect.
    waitUntil([&] { return ui.isEnabled("刷新"); });
    // Holding the label list keeps the next refresh unfinished for as long as the checks need.
    standin::Script& loading = server.script("/friend/labelList.tio_x").hold();
    ui.click("刷新");
    // Only once the request is waiting at the server is the refresh certain to be running.
    waitUntil([&] { return loading.waiting() == 1; });
    EXPECT_FALSE(ui.isEnabled("刷新"));
    EXPECT_FALSE(ui.isEnabled("对 TA 隐身"));
    for (const QString action : {"修改备注名", "同事", "新增好友分组", "删除好友"}) {
        EXPECT_TRUE(ui.isEnabled(action)) << action.toStdString();
    }
    loading.release();
    waitUntil([&] { return ui.isEnabled("刷新"); });
    EXPECT_TRUE(ui.isEnabled("对 TA 隐身"));
}

// A chat beside the list stays, showing nothing; one that fills a narrow window goes with the friend.
TEST_F(PeerSettingsScreens, ClosesTheChatWithTheDeletedFriendOnANarrowWindow) {
    EXPECT_TRUE(chatClosesAfterDeletingAt(899));
}

TEST_F(PeerSettingsScreens, KeepsTheChatAfterDeletingTheFriendOnAWideWindow) {
    // One pixel wider than the narrow case, so the two tests together fix the boundary between the
    // layouts at 900.
    EXPECT_FALSE(chatClosesAfterDeletingAt(900));
}

TEST_F(PeerSettingsScreens, FindsANewLabelByItsNameWhenTheServerNamesNoId) {
    // Removes the fixture's label before the page loads, so the list starts out empty.
    chat.state.mailbox(me).labels.clear();
    openSettings();
    EXPECT_TRUE(ui.sees("暂无分组"));

    // Created, but answered without its id: the label of that name takes the peer.
    server.script("/friend/addLabel.tio_x").edit([](QJsonObject& envelope) { envelope.remove("data"); });
    ui.click("新增好友分组");
    ui.fill("请输入分组名称", "客户");
    ui.click("保存");
    EXPECT_TRUE(ui.seesMessage("分组已新增"));
    ASSERT_TRUE(labelNamed("客户"));
    EXPECT_THAT(friendship().labels, Contains(*labelNamed("客户")));

    // Neither an id nor a label of that name: the user is asked to choose.
    server.script("/friend/addLabel.tio_x").reply(Reply::ok());
    ui.click("新增好友分组");
    ui.fill("请输入分组名称", "供应商");
    ui.click("保存");
    EXPECT_TRUE(ui.seesMessage("分组已新增，请手动选择好友"));
    // The one label left is "客户" from the first half; the unanswered "供应商" must not have added the
    // peer anywhere.
    EXPECT_EQ(friendship().labels.size(), 1);
}

TEST_F(PeerSettingsScreens, ShowsThePeersAvatarLarge) {
    // The picture is stored before the page opens, so the settings know of the avatar from their
    // first load.
    server.world().account(peer).avatar = chat.media.store("avatar.png", standin::chat::samples::portrait(2)).url;
    openSettings();
    EXPECT_TRUE(ui.sees("单聊 · 点击头像查看大图"));
    EXPECT_TRUE(ui.isEnabled("头像"));
    ui.click("头像");
    ui.waitFor("图片");
    ui.shoot("chat/peer_avatar");
    EXPECT_TRUE(ui.sees("陈远"));
    ui.back();
    EXPECT_TRUE(ui.sees("修改备注名"));
}

} // namespace
} // namespace quorvia::testing
