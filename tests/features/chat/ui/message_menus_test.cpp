#include "core/platform/host_channel.h"
#include "core/platform/kiv_desktop_file_saver.h"
#include "features/chat/ui/actions/message_menus.h"
#include "features/chat/ui/conversation/message_selection.h"
#include "shared/components/kit/navigation/message_bar.h"
#include "support/chat_screen/chat_screen_fixture.h"
#include "support/host/fake_host.h"
#include "support/printers.h"
#include "support/scoped_variable.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <gmock/gmock.h>

namespace quorvia::testing {
namespace {

using standin::Reply;
using standin::toGroup;
using standin::toUser;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class MessageMenuScreens : public ChatScreenTest {
protected:
    // Makes the server answer with a failure whenever the request path contains `path`, so a
    // fragment such as "addCollect" is enough. The rule is scripted with `always()` and so does
    // not wear off after the first refused request.
    void refuse(const QString& path) {
        // `path` is captured by value because the predicate runs on later requests, after this
        // function has returned.
        const auto matches = [path](const standin::Request& request) { return request.path.contains(path); };
        server.script("*").when(matches).reply(Reply::fail("服务繁忙，请稍后再试")).always();
    }

    /// From the menu of a secondary click.
    void choose(const Target& message, const Target& entry) {
        // The menu has to be open before the entry can be clicked, so the two gestures cannot be
        // swapped.
        ui.rightClick(message);
        ui.click(entry);
    }

    // Reads the newest message with the peer from the server's side, so an edit is checked where
    // it is stored and not just where it is drawn. The conversation must not be empty, since
    // `last()` needs an element.
    QString lastText() { return chat.messages(me, toUser(peer)).last().content; }
};

TEST_F(MessageMenuScreens, EveryActionOfTheMenuReachesTheServerAndTellsHowItWent) {
    // Gives the chat a message that is not one's own, which the later steps need to show that
    // editing is withheld for it.
    chat.say(peer, toUser(me), "明天上午十点开会");
    app.start();
    app.open(toUser(peer));
    app.say("收到");
    open(toUser(peer));
    app.roundTrip();

    ui.rightClick("收到");
    ui.shoot("chat/message_menu");
    // Each missing entry is named in the failure output, because the loop would otherwise report
    // the same line for all of them.
    for (const char* entry : {"复制", "引用", "收藏", "多选", "撤回", "修改文字", "举报", "删除"}) {
        EXPECT_TRUE(ui.has(QString::fromUtf8(entry))) << entry;
    }
    // This is a plain text message; the picture test below expects this entry to be present.
    EXPECT_FALSE(ui.has("下载到桌面"));
    ui.click("收藏");
    EXPECT_TRUE(ui.seesMessage("已收藏"));
    EXPECT_EQ(chat.state.mailbox(me).favorites.size(), 1);

    choose(Target("收到"), "修改文字");
    // Moving the cursor changes no text, so the save that follows runs on exactly the content that
    // was sent. The dialog has to close even then.
    ui.press(Qt::Key_End);
    ui.click("保存");
    EXPECT_TRUE(ui.seesNo("修改文字消息")) << "an unchanged text is not sent";
    choose(Target("收到"), "修改文字");
    // The spaces at both ends are there to be trimmed: the server must end up with "收到，马上到" and
    // nothing around it.
    ui.fill("请输入修改后的内容", "  收到，马上到  ");
    ui.click("保存");
    EXPECT_TRUE(ui.seesMessage("消息已修改"));
    EXPECT_EQ(lastText(), "收到，马上到");

    ui.rightClick("明天上午十点开会");
    EXPECT_FALSE(ui.has("修改文字")) << "only one's own text can be changed";
    ui.click("举报");
    ui.fill("请输入举报原因", "骚扰信息");
    ui.click("提交");
    EXPECT_TRUE(ui.seesMessage("已举报"));
    // Stops the test here if no report arrived, because `first()` on the next line needs an
    // element.
    ASSERT_EQ(chat.state.reports.size(), 1);
    EXPECT_EQ(chat.state.reports.first().reason, "骚扰信息");

    choose(Target("收到，马上到"), "撤回");
    EXPECT_TRUE(ui.seesMessage("已撤回"));
    EXPECT_TRUE(ui.seesNo("收到，马上到"));
    // The notice in its place still has a menu, without what needs the content.
    ui.rightClick(containing("撤回"));
    // Proves that the menu is open before absences are checked; without a menu, the loop below
    // would pass for the wrong reason.
    EXPECT_TRUE(ui.sees("举报"));
    for (const char* absent : {"复制", "撤回", "修改文字"}) {
        EXPECT_FALSE(ui.has(QString::fromUtf8(absent))) << absent;
    }
    // Closes the menu so that the next secondary click lands on the message and not on the open
    // popup.
    ui.press(Qt::Key_Escape);

    choose(Target("明天上午十点开会"), "删除");
    EXPECT_TRUE(ui.seesMessage("已删除"));
    EXPECT_TRUE(ui.seesNo("明天上午十点开会"));
}

TEST_F(MessageMenuScreens, ARecallTellsItsOwnOutcomeAndNotAnEarlierOne) {
    app.start();
    app.open(toUser(peer));
    app.say("收到");
    open(toUser(peer));
    app.roundTrip();
    // The host is declared before the connection that refers to it, so the connection is destroyed
    // first.
    FakeHost host;
    const HostConnection connection(host);
    // With the microphone refused, the audio call fails and leaves an error in the app. The recall
    // afterwards must still report its own success, "已撤回", and not that older error.
    host.desktop().microphoneAllowed = false;
    await(app->startCall(KivCallType::audio));
    // Without a leftover error the rest of the test would show nothing, hence an assertion that
    // stops it.
    ASSERT_TRUE(app->error().has_value()) << "a refused call leaves its reason";

    choose(Target("收到"), "撤回");
    EXPECT_TRUE(ui.seesMessage("已撤回"));
    EXPECT_TRUE(ui.seesNo("收到"));
}

TEST_F(MessageMenuScreens, EnterSavesAnEditAsItSendsAndTheComposersLineBreakBreaksTheLine) {
    app.start();
    app.open(toUser(peer));
    app.say("周五交");
    open(toUser(peer));
    app.roundTrip();
    choose(Target("周五交"), "修改文字");
    // Puts the cursor behind the existing text. The result then grows as "周五交方案", a line break by
    // Ctrl+Return, "和报价", a line break by Shift+Return, and finally "单".
    ui.press(Qt::Key_End);
    ui.type("方案");
    ui.press(Qt::Key_Return, Qt::ControlModifier);
    ui.type("和报价");
    ui.press(Qt::Key_Return, Qt::ShiftModifier);
    // Starts an input method composition: "dan" is provisional text, and Return at this point
    // belongs to the composition. The dialog must stay open until "单" is committed and Return is
    // pressed again.
    ui.compose("dan");
    ui.press(Qt::Key_Return);
    EXPECT_TRUE(ui.has("修改文字消息")) << "Enter that ends a composition saves nothing";
    ui.commit("单");
    ui.press(Qt::Key_Return);
    EXPECT_TRUE(ui.seesMessage("消息已修改"));
    EXPECT_TRUE(ui.seesNo("修改文字消息"));
    EXPECT_EQ(lastText(), "周五交方案\n和报价\n单");
}

TEST_F(MessageMenuScreens, TheLongPressDialogCopiesAndARefusalIsShown) {
    // The bracketed code is drawn as an emoji, so the gestures below address the message as
    // "报销单已提交👍" while the server keeps "[点赞]".
    chat.say(peer, toUser(me), "报销单已提交[点赞]");
    startAndOpen(toUser(peer));
    ui.longPress("报销单已提交👍");
    ASSERT_TRUE(ui.sees("消息操作"));
    EXPECT_FALSE(ui.has("撤回")) << "the dialog never recalls another's message";
    ui.shoot("chat/message_actions");
    ui.click("复制");
    EXPECT_TRUE(ui.seesMessage("已复制"));
    // Copying yields the text as it was sent, with the code, and not the emoji that is drawn for
    // it.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "报销单已提交[点赞]");

    // Set up only after copying has been checked; from here on, collecting is refused and the
    // server's own wording has to reach the user.
    refuse("addCollect");
    ui.longPress("报销单已提交👍");
    ui.click("收藏");
    EXPECT_TRUE(ui.seesMessage("服务繁忙，请稍后再试"));

    // A small window and a long notice leave little room, which is when the message bar would be
    // most likely to cover the dialog or its controls.
    ui.resize({900, 600});
    ui.longPress("报销单已提交👍");
    const QString notice =
        u"网络已恢复，正在同步离线期间的消息。同步完成之前，部分会话的未读数和最新消息可能暂时不准确"_s;
    ui::showMessage(&ui.window(), notice);
    EXPECT_THAT(ui.controlsUnderMessage(), IsEmpty());
    const ui::MessageBar& bar = ui.navigator().messages();
    // `mapTo` turns the bar's origin into window coordinates, so that its rectangle can be
    // compared with that of the dialog.
    EXPECT_FALSE(QRect(bar.mapTo(&ui.window(), QPoint()), bar.size()).intersects(ui.rectOf("消息操作")));
    ui.shoot("chat/message_actions_toast", {900, 600});
    EXPECT_TRUE(ui.seesMessage(notice));
}

TEST_F(MessageMenuScreens, AnOwnGroupMessageListsItsReaders) {
    // The peer is the one other member. The sender is not counted as a reader, so the entry starts
    // at "0 人已读".
    standin::chat::Group& group = chat.addGroup(me, {peer});
    app.start();
    app.open(toGroup(group.id));
    app.say("周报请在周五前提交");
    open(toGroup(group.id));
    app.roundTrip();

    ui.rightClick("周报请在周五前提交");
    ui.click("0 人已读");
    EXPECT_TRUE(ui.sees("暂无其他成员已读"));
    ui.click("关闭");

    // The count is part of the entry's label, so after the peer has read the message the menu is
    // opened anew and searched for "1 人已读".
    chat.read(peer, toGroup(group.id));
    ui.rightClick("周报请在周五前提交");
    ui.click("1 人已读");
    EXPECT_TRUE(ui.sees("陈远"));
    EXPECT_TRUE(ui.sees("UID：" + QString::number(peer)));
    ui.shoot("chat/readers");
}

TEST_F(MessageMenuScreens, SavesAFileUnderItsCleanedNameAndNeverOverItself) {
    // The sent name holds parent steps, both kinds of slash and colons. None of them may survive
    // into the name proposed to the user.
    chat.sendFile(peer, toUser(me), standin::ContentType::File, R"(..\..\C:名单/季度:计划.xlsx)", "数据");
    startAndOpen(toUser(peer));
    // Found by the end of its name, so the target does not depend on how the rest of the name is
    // displayed.
    const Target file(containing("计划.xlsx"));

    ui.rightClick(file);
    ui.click("另存为");
    // The request is recorded some time after the click; `back()` below needs it to be there.
    waitUntil([&] { return !ui.files().saveRequests.empty(); });
    const QString proposed = ui.files().saveRequests.back().suggestedName;
    EXPECT_FALSE(proposed.contains(u'/') || proposed.contains(u'\\') || proposed.contains(u':'))
        << proposed.toStdString();
    // Cleaning the proposal once more must change nothing, which shows that it already satisfies
    // the saver's own rules.
    EXPECT_EQ(proposed, KivDesktopFileSaver::safeFilename(proposed));

    const QString target = testPath("saved.xlsx");
    // The answer has to be in place before the click, because the save dialog asks for it while
    // the action runs.
    ui.files().willChoose({target});
    choose(file, "另存为");
    EXPECT_TRUE(ui.seesMessage("文件已保存"));
    EXPECT_EQ(readFile(target), "数据");

    // Choosing the file's own place must not truncate it while copying.
    const QString source = await(app->fileMessageFilePath(app->messages().last()));
    // The inserted "./" names the same file with a different string, for example "/a/./b.xlsx" for
    // "/a/b.xlsx". A plain comparison of the two paths would miss that and start copying the file
    // onto itself.
    ui.files().willChoose({QDir(QFileInfo(source).absolutePath()).filePath(u"./"_s + QFileInfo(source).fileName())});
    choose(file, "另存为");
    EXPECT_TRUE(ui.seesMessage("文件已经保存在该位置"));
    EXPECT_EQ(readFile(source), "数据");
}

TEST_F(MessageMenuScreens, APictureIsSavedCopiedAndDownloaded) {
    chat.sendFile(peer, toUser(me), standin::ContentType::Image, "白板.png", picture());
    startAndOpen(toUser(peer));
    ui.rightClick("图片");
    for (const char* entry : {"复制图片（可粘贴到桌面）", "下载到桌面", "另存为"}) {
        EXPECT_TRUE(ui.has(QString::fromUtf8(entry))) << entry;
    }
    ui.click("复制图片（可粘贴到桌面）");
    EXPECT_TRUE(ui.seesMessage("当前版本暂不支持复制图片")) << "without a host";

    // A tap opens it and makes it what Ctrl+C copies, once back in the chat.
    ui.click("图片");
    EXPECT_TRUE(ui.sees("全部图片"));
    ui.click("返回");
    ui.press(Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(ui.seesMessage("当前版本暂不支持复制图片"));
    {
        // The host is connected only inside this block. The same shortcut that was answered with
        // "not supported" above now reaches `writeClipboardImage`.
        FakeHost host;
        const HostConnection connection(host);
        ui.press(Qt::Key_C, Qt::ControlModifier);
        EXPECT_TRUE(ui.seesMessage("图片已复制，可直接粘贴"));
        ASSERT_FALSE(host.calls().empty());
        EXPECT_EQ(host.calls().back().call.method, "writeClipboardImage");
        // The call itself succeeds but carries `false`. That has to count as a failed copy, so the
        // value must be looked at and not merely the arrival of an answer.
        host.script("writeClipboardImage", [](const host_api::MethodCall&) { return host_api::Success{false}; });
        ui.press(Qt::Key_C, Qt::ControlModifier);
        EXPECT_TRUE(ui.seesMessage("图片复制失败，请先下载后重试"));
    }

    const QString source = await(app->imageMessageFilePath(app->messages().last()));
    ui.files().willChoose({source});
    choose(Target("图片"), "另存为");
    EXPECT_TRUE(ui.seesMessage("文件已经保存在该位置"));
    EXPECT_EQ(readFile(source), picture());
    ui.files().willChoose({testPath("白板副本.png")});
    choose(Target("图片"), "另存为");
    EXPECT_TRUE(ui.seesMessage("图片已保存"));
    EXPECT_EQ(readFile(testPath("白板副本.png")), picture());

    {
        // Redirects the home directory so that the download lands under the test's own path. The
        // notice is awaited inside the block because the variable is restored at its end.
        const ScopedVariable home("HOME", testPath("home"));
        choose(Target("图片"), "下载到桌面");
        EXPECT_TRUE(ui.seesMessage(containing("已下载到桌面：")));
    }
    EXPECT_EQ(QDir(testPath("home/Desktop")).entryList(QDir::Files).size(), 1);
}

TEST_F(MessageMenuScreens, SelectedTextWinsCtrlCOverTheChosenPicture) {
    chat.sendFile(peer, toUser(me), standin::ContentType::Image, "白板.png", picture());
    chat.say(peer, toUser(me), "白板上的第三点需要再确认");
    startAndOpen(toUser(peer));
    ui.rightClick("图片");
    // The right click has made the picture the chosen one; Escape closes the menu and leaves that
    // choice in place.
    ui.press(Qt::Key_Escape);
    // Emptied first, so text left by an earlier copy cannot satisfy the check below.
    QGuiApplication::clipboard()->clear();
    ui.drag("白板上的第三点需要再确认", {-200, 0});
    ui.press(Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith("白板"));
    EXPECT_TRUE(ui.message().isEmpty()) << "the picture was not copied";

    // A right click beside the selection is about the message, not the text.
    ui.rightClick("图片");
    EXPECT_TRUE(ui.sees("复制图片（可粘贴到桌面）"));
    // "全选" would belong to a menu for selected text; its absence shows that the click was taken
    // for the picture.
    EXPECT_FALSE(ui.has("全选"));
}

TEST_F(MessageMenuScreens, MultiSelectTicksOnlyTheChosenAndDeletesThem) {
    chat.sendFile(peer, toUser(me), standin::ContentType::Image, "白板.png", picture());
    chat.say(peer, toUser(me), "第一条");
    chat.say(peer, toUser(me), "第二条");
    startAndOpen(toUser(peer));
    // Opening the picture makes it the target of Ctrl+C. The check further down then shows that
    // being the copy target does not tick a message.
    ui.click("图片");
    ui.click("返回");
    choose(Target("第一条"), "多选");
    EXPECT_TRUE(ui.sees("已选 1 条"));
    EXPECT_TRUE(ui.sees("已选择 1 条消息"));
    EXPECT_TRUE(ui.isChecked(Target("选择消息").beside("第一条")));
    EXPECT_FALSE(ui.isChecked(Target("选择消息").beside("图片"))) << "the copy target is not chosen";
    EXPECT_FALSE(ui.has("发送文件")) << "the selection bar stands in the composer's place";

    ui.click("第二条");
    // The count runs 1 for "第一条", 2 with "第二条" and 3 with the picture, as a secondary click ticks
    // like a primary one. The next click on the picture unticks it, which leaves 2.
    ui.rightClick("图片");
    EXPECT_FALSE(ui.has("复制图片（可粘贴到桌面）")) << "a secondary click only chooses";
    EXPECT_TRUE(ui.sees("已选 3 条"));
    ui.click("图片");
    EXPECT_TRUE(ui.sees("已选 2 条"));
    ui.shoot("chat/multi_select");

    ui.press(Qt::Key_Escape);
    EXPECT_TRUE(ui.sees("发送文件"));
    EXPECT_TRUE(app->activeChat()) << "the first Escape only leaves multi-select";
    // Multi-select was left, so the choice starts again from this single message; with "第二条"
    // added, exactly these two are deleted and the picture stays.
    choose(Target("第一条"), "多选");
    ui.click("第二条");
    ui.click("删除");
    EXPECT_TRUE(ui.seesMessage("已删除"));
    EXPECT_TRUE(ui.seesNo("第一条"));
    EXPECT_FALSE(ui.has("第二条"));
    EXPECT_TRUE(ui.has("图片"));
    EXPECT_TRUE(ui.sees("发送文件"));
}

TEST_F(MessageMenuScreens, TheChosenMessagesAreForwardedTogether) {
    const Id other = chat.addFriend(me, "苏晴");
    chat.say(peer, toUser(me), "周五发布");
    chat.say(peer, toUser(me), "记得更新说明");
    startAndOpen(toUser(peer));
    ui.rightClick("周五发布");
    ui.click("多选");
    ui.click("记得更新说明");
    // `nth` counts from zero, so this takes the second match for "转发" on the screen.
    ui.click(Target("转发").nth(1));
    ASSERT_TRUE(ui.sees("转发 2 条消息"));
    ui.click("苏晴");
    ui.click("转发给 1/1000 个对象");
    EXPECT_TRUE(ui.seesMessage("转发任务已提交：1 个对象，可继续聊天"));
    EXPECT_TRUE(ui.sees("发送文件")) << "the forward ends multi-select";
    // The submitted task goes on after the notice. Each turn exchanges with the server and moves
    // the test clock by one second, so waits inside the task pass without real time being spent.
    waitUntil([&] {
        app.roundTrip();
        clock.advance(1s);
        return chat.messages(me, toUser(other)).size() == 2;
    });

    ui.rightClick("周五发布");
    ui.click("转发");
    ASSERT_TRUE(ui.sees("转发 1 条消息"));
    ui.back();
    EXPECT_TRUE(ui.seesNo("转发 1 条消息"));
}

TEST_F(MessageMenuScreens, AChosenMessageStaysChosenWhenTheServerConfirmsIt) {
    startAndOpen(toUser(peer));
    // Holds back the traffic of one's own socket, so the message stays unconfirmed while it is
    // being chosen.
    chat.socketOf(me).hold();
    ui.type("稍后发你");
    ui.press(Qt::Key_Return);
    ui.rightClick("稍后发你");
    ui.click("多选");
    ASSERT_TRUE(ui.sees("已选 1 条"));
    // The message must still lack its server id here; otherwise the test would never see the
    // change from local to server id.
    ASSERT_FALSE(app->messages().last().mid());

    chat.socketOf(me).release();
    waitUntil([&] { return app->messages().last().mid().has_value(); });
    app.roundTrip();
    EXPECT_TRUE(ui.sees("已选 1 条"));
    EXPECT_TRUE(ui.isChecked(Target("选择消息").beside("稍后发你")));
    // Deleting proves that the kept choice leads to the confirmed message: the server's
    // conversation ends up empty.
    ui.click("删除");
    EXPECT_TRUE(ui.seesMessage("已删除"));
    EXPECT_TRUE(chat.messages(me, toUser(peer)).isEmpty());
}

TEST(MessageSelection, FollowsAMessageWhoseKeyBecomesItsServerId) {
    // Both values share "local-1", and the second adds the server id "9001". That shared local id
    // is what lets the selection recognise them as one message.
    const KivMessage sending({.localId = "local-1", .text = "草稿", .contentType = ContentType::kImage});
    const KivMessage confirmed(
        {.localId = "local-1", .text = "草稿", .contentType = ContentType::kImage, .mid = "9001"});
    MessageSelection selection;
    // The result tells whether the offer changed the target: true for a new picture, false when
    // the same one is offered again.
    EXPECT_TRUE(selection.offerCopyTarget(sending));
    EXPECT_FALSE(selection.offerCopyTarget(sending));
    selection.start(sending);
    // Given the refreshed list, the selection moves both the tick and the copy target over to the
    // confirmed message, without counting it twice.
    selection.follow({confirmed});
    EXPECT_TRUE(selection.isSelected(confirmed));
    EXPECT_TRUE(selection.isCopyTarget(confirmed));
    EXPECT_EQ(selection.selectedIn({confirmed}).size(), 1);

    const KivMessage text({.localId = "local-2", .text = "文字"});
    EXPECT_FALSE(selection.offerCopyTarget(text)) << "only a picture is copied";
    selection.exit();
    EXPECT_FALSE(selection.isActive());
    EXPECT_FALSE(selection.isSelected(confirmed));
}

} // namespace
} // namespace quorvia::testing
