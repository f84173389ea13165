#include "features/chat/data/controller/chat_controller.h"
#include "features/chat/domain/json_readers.h"
#include "group_fixture.h"
#include "support/services/recorded_log.h"

namespace quorvia::testing {
namespace {

using standin::Reply;

class GroupManagementScreens : public GroupScreens {
protected:
    void SetUp() override {
        // Set before the page opens, so that the first load brings it. The id 501 and the seven
        // characters of the content are expected again by the tests below.
        team.notice = standin::chat::GroupNotice{.id = 501, .content = "周五前提交周报", .time = chat.state.now()};
        startAndOpen(team);
        ui.click("群管理");
        // The view has its own title, so the tests start only once its contents are there.
        ui.waitFor("群权限");
    }

    // "(none)" keeps a request that was never sent apart from one that sent an empty field, which
    // is a valid answer for the introduction.
    QString lastForm(const QString& path, const QString& field) {
        const QList<standin::Request> requests = server.requests(path);
        return requests.isEmpty() ? u"(none)"_s : requests.last().form[field];
    }
};

TEST_F(GroupManagementScreens, ChangesTheProfileAndTheNotice) {
    ui.shoot("group/management");
    // Queued before the menu is used, because the file choice is answered as soon as the gallery
    // entry asks for it.
    ui.files().willChoose({writePicture("avatar.png")});
    ui.click("产品组");
    ui.click("从相册选择");
    EXPECT_TRUE(ui.sees("群头像已更新"));
    EXPECT_FALSE(team.avatar.isEmpty());
    EXPECT_EQ(server.requests("/group/modifyAvatar.tio_x").size(), 1);

    host.desktop().cameraAllowed = false;
    ui.click("产品组");
    ui.click("拍照");
    EXPECT_TRUE(ui.sees("未授权，无法使用拍照功能"));
    // Where there is no camera, the user is told so and nothing is sent.
    host.desktop().cameraAllowed = true;
    ui.click("产品组");
    ui.click("拍照");
    EXPECT_TRUE(ui.sees("未检测到可用的摄像头"));
    // Still the one upload from the gallery: neither camera attempt added a request.
    EXPECT_EQ(server.requests("/group/modifyAvatar.tio_x").size(), 1);

    ui.click("群名称");
    // A name of blanks only is dropped without a request, unlike a blank introduction further
    // down.
    ui.fill("请输入群名称", "   ");
    ui.click("保存");
    EXPECT_EQ(server.count("/group/modifyName.tio_x"), 0);
    ui.click("群名称");
    ui.fill("请输入群名称", " 产品二组 ");
    ui.click("保存");
    EXPECT_TRUE(ui.sees("群名称已更新"));
    // The blanks around the name were trimmed before it was sent.
    EXPECT_EQ(team.name, "产品二组");
    EXPECT_TRUE(ui.has("产品二组"));

    // An empty introduction is an answer: it clears the introduction.
    team.intro = "原来的简介";
    ui.click("群简介");
    ui.fill("请输入群简介", "  ");
    ui.click("保存");
    EXPECT_TRUE(ui.sees("群简介已更新"));
    // Two blanks are trimmed to an empty field and still sent; without a request this would read
    // "(none)".
    EXPECT_EQ(lastForm("/group/modifyIntro.tio_x", "intro"), "");
    EXPECT_TRUE(team.intro.isEmpty());
    EXPECT_TRUE(ui.has("未设置"));

    ui.fill("请输入群公告", "  下周一例会改到三点  ");
    ui.click("保存");
    EXPECT_TRUE(ui.sees("群公告已保存"));
    // A group that has a notice updates it under its id. Once the notice is deleted, the next save
    // goes to another path and carries no id.
    EXPECT_EQ(lastForm("/group/updateNotice.tio_x", "noticeid"), "501");
    EXPECT_EQ(team.notice->content, "下周一例会改到三点");

    ui.click("删除");
    EXPECT_TRUE(ui.sees("确定删除当前群公告吗？"));
    // The first click only asked for confirmation; this one presses the dialog's own button of the
    // same name.
    ui.click("删除");
    EXPECT_TRUE(ui.sees("群公告已删除"));
    EXPECT_FALSE(team.notice.has_value());
    EXPECT_EQ(ui.textOf("请输入群公告"), "");
    EXPECT_FALSE(ui.isEnabled("删除"));

    ui.fill("请输入群公告", "新公告");
    ui.click("保存");
    EXPECT_TRUE(ui.sees("群公告已保存"));
    EXPECT_EQ(server.count("/group/modifyNotice.tio_x"), 1);
    EXPECT_FALSE(server.requests("/group/modifyNotice.tio_x").first().form.contains("noticeid"));
}

TEST_F(GroupManagementScreens, LogsTheAvatarAndTheNoticeWithWhatChanged) {
    const RecordedLog log;
    // No picture chosen.
    ui.click("产品组");
    ui.click("从相册选择");
    // An action logs two events, one at its start and one at its end, so index 1 holds the outcome
    // even when the user cancels.
    waitUntil([&] { return log.events("group.avatar.update").size() == 2; });
    EXPECT_EQ(log.events("group.avatar.update")[1]["result"].text(), "cancelled");
    EXPECT_EQ(server.count("/group/modifyAvatar.tio_x"), 0);

    ui.files().willChoose({writePicture("avatar.png")});
    ui.click("产品组");
    ui.click("从相册选择");
    EXPECT_TRUE(ui.sees("群头像已更新"));
    const QList<Json> avatar = log.events("group.avatar.update");
    // Two events of the cancelled attempt come first, so the upload's start is at index 2 and its
    // end at index 3.
    ASSERT_EQ(avatar.size(), 4);
    EXPECT_EQ(avatar[2]["details"]["source"].text(), "gallery");
    EXPECT_EQ(intValue(avatar[2]["details"]["role"]), 1);
    EXPECT_EQ(avatar[3]["result"].text(), "success");
    // The log carries the avatar that the server stored, not the path of the chosen file.
    EXPECT_EQ(avatar[3]["details"]["stateAfter"]["avatar"].text(), team.avatar);

    ui.fill("请输入群公告", "下周一例会");
    ui.click("保存");
    EXPECT_TRUE(ui.sees("群公告已保存"));
    const QList<Json> notice = log.events("group.notice.save");
    ASSERT_EQ(notice.size(), 2);
    EXPECT_EQ(notice[0]["targetId"].text(), QString::number(team.id));
    // Only lengths are compared: "周五前提交周报" has 7 characters and its replacement "下周一例会" has 5.
    EXPECT_EQ(intValue(notice[0]["details"]["stateBefore"]["length"]), 7);
    EXPECT_EQ(intValue(notice[0]["details"]["newLength"]), 5);
    EXPECT_EQ(intValue(notice[1]["details"]["stateAfter"]["length"]), 5);
}

TEST_F(GroupManagementScreens, KeepsAnUnsavedNoticeAcrossReloads) {
    ui.fill("请输入群公告", "还没写完的公告");
    // The reload brings the old notice again, which must not overwrite the text being typed.
    refresh();
    EXPECT_EQ(ui.textOf("请输入群公告"), "还没写完的公告");
    // The notice's own save shows what the server keeps.
    ui.click("保存");
    EXPECT_TRUE(ui.sees("群公告已保存"));
    EXPECT_EQ(ui.textOf("请输入群公告"), "还没写完的公告");
    team.notice->content = "别处改过的公告";
    // With the draft saved there is nothing left to protect, so this reload may replace the text
    // in the field.
    refresh();
    EXPECT_EQ(ui.textOf("请输入群公告"), "别处改过的公告");
}

TEST_F(GroupManagementScreens, FlipsEachSwitchFromTheShownValue) {
    struct Case {
        QString label;
        bool standin::chat::Group::* value;
        QString path;
        QString field;
        QString sentOn;
        QString sentOff;
        QString messageOn;
        QString messageOff;
    };
    using G = standin::chat::Group;
    // Switching on sends "1" throughout. Switching off sends "2", except for the rolling notice,
    // which sends "0". Only the mute of all members has different messages for on and off.
    const std::vector<Case> cases{
        {"成员可邀请", &G::membersMayInvite, "/chat/modifyApply.tio_x", "mode", "1", "2", "成员邀请权限已更新",
         "成员邀请权限已更新"},
        {"入群审核", &G::joinNeedsReview, "/group/modifyReview.tio_x", "mode", "1", "2", "入群审核已更新",
         "入群审核已更新"},
        {"全员禁言", &G::allMuted, "/chat/forbidden.tio_x", "oper", "1", "2", "已开启全员禁言", "已解除全员禁言"},
        {"群内加好友", &G::membersMayBefriend, "/group/modifyFriendFlag.tio_x", "friendflag", "1", "2",
         "群内加好友权限已更新", "群内加好友权限已更新"},
        {"显示成员数", &G::showsMembers, "/group/modifyGroupSwitch.tio_x", "isOpen", "1", "2", "成员展示权限已更新",
         "成员展示权限已更新"},
        {"公告滚动", &G::noticeRolls, "/group/modifyNoticeRoll.tio_x", "noticeRoll", "1", "0", "公告滚动设置已更新",
         "公告滚动设置已更新"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.label.toStdString());
        // Read from the group instead of being assumed, so the loop works whichever way a switch
        // starts: one that starts on is expected to send its off value first.
        const bool was = team.*test.value;
        EXPECT_EQ(ui.isChecked(test.label), was);
        ui.click(test.label);
        EXPECT_TRUE(ui.sees(was ? test.messageOff : test.messageOn));
        EXPECT_EQ(lastForm(test.path, test.field), was ? test.sentOff : test.sentOn);
        EXPECT_EQ(team.*test.value, !was);
        EXPECT_EQ(ui.isChecked(test.label), !was);
        ui.click(test.label);
        // Waits on the server's state because the message may be the same for both directions, and
        // the one from the first click could still be showing.
        waitUntil([&] { return team.*test.value == was; });
    }
    // Mode 4 marks a mute of the whole group; the same path also serves mutes of single members,
    // with other modes.
    EXPECT_EQ(server.requests("/chat/forbidden.tio_x").first().form["mode"], "4");
}

TEST_F(GroupManagementScreens, TakesADuplicateAsCurrentAndARefusalAsNoChange) {
    // Taken before the click, to show that the duplicate answer makes the page load the group
    // again.
    const qsizetype loads = server.count("/chat/group.tio_x");
    server.script("/chat/modifyApply.tio_x").reply(Reply::fail("重复操作"));
    ui.click("成员可邀请");
    EXPECT_TRUE(ui.sees("群设置已是最新状态"));
    EXPECT_GT(server.count("/chat/group.tio_x"), loads);
    // The scripted failure never touched the group, so the reload brings back the switch as it
    // was: on.
    EXPECT_TRUE(ui.isChecked("成员可邀请"));

    // The English wording of the same refusal is taken as a duplicate too.
    server.script("/group/modifyReview.tio_x").reply(Reply::fail("Duplicate request"));
    ui.click("入群审核");
    EXPECT_TRUE(ui.sees("群设置已是最新状态"));

    // Any other refusal is shown in the server's words, and the switch keeps its old value.
    server.script("/chat/modifyApply.tio_x").reply(Reply::fail("仅群主可以修改"));
    ui.click("成员可邀请");
    EXPECT_TRUE(ui.sees("仅群主可以修改"));
    EXPECT_TRUE(ui.isChecked("成员可邀请"));
    EXPECT_TRUE(team.membersMayInvite);
}

TEST_F(GroupManagementScreens, SetsBothFrequenciesAndSkipsTheCurrentOne) {
    // The open chat of the group follows at once.
    app.open(standin::toGroup(team.id));
    EXPECT_TRUE(ui.has("默认（不限制）"));
    ui.click("群发言频率");
    EXPECT_TRUE(ui.sees("群成员发言频率"));
    ui.shoot("group/message_frequency");
    // The group starts at this choice, so picking it again closes the list without a request.
    ui.click("默认（不限制）");
    EXPECT_EQ(server.count("/group/updateMsgFrequency.tio_x"), 0);

    ui.click("群发言频率");
    ui.click("每 5 秒最多 1 条");
    EXPECT_TRUE(ui.sees("发言频率已设置为每 5 秒最多 1 条"));
    EXPECT_EQ(team.messageIntervalMs, 5000);
    // The open chat must carry the new interval in milliseconds: 5 seconds become 5000.
    EXPECT_EQ(intValue(app->activeChat()->raw()["msgfrequency"]), 5000);

    ui.click("自定义表情发送频率");
    ui.click("每 10 秒最多 1 个（群主和管理员不受限）");
    EXPECT_TRUE(ui.sees("表情频率已设置为每 10 秒最多 1 个（群主和管理员不受限）"));
    EXPECT_EQ(team.stickerIntervalMs, 10'000);

    // After the refusal the row must still show the 5 seconds saved above, not the minute that was
    // picked.
    server.script("/group/updateMsgFrequency.tio_x").reply(Reply::fail("频率设置无效"));
    ui.click("群发言频率");
    ui.click("每 1 分钟最多 1 条");
    EXPECT_TRUE(ui.sees("频率设置无效"));
    EXPECT_TRUE(ui.has("每 5 秒最多 1 条"));
}

TEST_F(GroupManagementScreens, AChangeSentAsTheScreenClosesIsLoggedAndReachesTheOpenChat) {
    const RecordedLog log;
    app.open(standin::toGroup(team.id));
    // Picks the end events of an action, so that a test can wait for the outcome while the start
    // event is already in the log.
    const auto finished = [&](const QString& action) {
        QList<Json> ends;
        for (const Json& event : log.events(action)) {
            if (event["details"]["phase"].text() == "finish") {
                ends.append(event);
            }
        }
        return ends;
    };

    standin::Script& slowSwitch = server.script("/chat/modifyApply.tio_x").holdRequest();
    ui.click("成员可邀请");
    // Leaving before the request has reached the server would not test a change that is under way.
    waitUntil([&] { return slowSwitch.waiting() == 1; });
    ASSERT_EQ(log.events("group.setting.apply").size(), 1);
    // The flag uses the values the switch sends: 1 while members may invite, 2 afterwards.
    EXPECT_EQ(intValue(log.events("group.setting.apply").front()["details"]["stateBefore"]["applyFlag"]), 1);
    ui.back();
    slowSwitch.release();
    waitUntil([&] { return !finished("group.setting.apply").isEmpty(); });
    const Json end = finished("group.setting.apply").front();
    EXPECT_EQ(end["result"].text(), "success");
    EXPECT_EQ(end["targetId"].text(), QString::number(team.id));
    EXPECT_EQ(intValue(end["details"]["stateAfter"]["applyFlag"]), 2);

    ui.click("群管理");
    ui.waitFor("群权限");
    standin::Script& slowFrequency = server.script("/group/updateMsgFrequency.tio_x").holdRequest();
    ui.click("群发言频率");
    ui.click("每 5 秒最多 1 条");
    waitUntil([&] { return slowFrequency.waiting() == 1; });
    // Counted before going back, since closing the view starts the reload. `page` is the settings
    // page underneath, which stays open.
    const qsizetype loads = server.count("/chat/group.tio_x");
    ui.back();
    // The settings below reload, and their answer, which still knows the old frequency, must come first.
    waitUntil([&] { return server.count("/chat/group.tio_x") > loads && !page->model().loading(); });
    // The management view is gone by now, so the change has to reach the open chat without it.
    slowFrequency.release();
    waitUntil([&] { return intValue(app->activeChat()->raw()["msgfrequency"]) == 5000; });
}

} // namespace
} // namespace quorvia::testing
