/*
 * Exercises the chat page, from message rows and composer to scrolling, title bar and
 * accessibility, by clicking and typing in a window and checking the screen, the controller or
 * what the test server received. Most tests seed the server, then startAndOpen brings up the
 * device and its page; later events come from the server, the clock or lifecycle signals. Where
 * the screen cannot show that a request was sent, tests count received commands after
 * app.roundTrip(). Holding the socket or making the gateway ignore a command keeps the page in an
 * in-between state long enough to look at it.
 */
#include "base/files.h"
#include "core/diagnostics/kiv_operation_log.h"
#include "core/platform/app_lifecycle.h"
#include "features/chat/ui/conversation/chat_page.h"
#include "features/chat/ui/history/default_emoji.h"
#include "features/chat/ui/history/history_view.h"
#include "features/chat/ui/history/message_content.h"
#include "shared/components/kit/controls/text_editor.h"
#include "support/chat_screen/chat_screen_fixture.h"
#include "support/environment.h"
#include "support/navigation/null_screen_opener.h"
#include "support/printers.h"
#include "support/services/fake_shell.h"
#include "support/services/recorded_log.h"
#include "support/ui/ui_driver.h"
#include "support/waiting.h"

#include <QAccessible>
#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

#include <gmock/gmock.h>

#include <algorithm>

namespace quorvia::testing {
namespace {

using standin::toGroup;
using standin::toUser;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

using ChatScreens = ChatScreenTest;

/// Takes the handle of the bar and pulls it up past the top, as the user would.
void dragScrollBarToTop(QScrollBar& bar) {
    // The style works out the handle's rectangle from this option, so range, value and page step
    // must be the bar's own; with other values the press could miss the handle.
    QStyleOptionSlider option;
    option.initFrom(&bar);
    option.orientation = bar.orientation();
    option.minimum = bar.minimum();
    option.maximum = bar.maximum();
    option.sliderPosition = bar.sliderPosition();
    option.sliderValue = bar.value();
    option.pageStep = bar.pageStep();
    option.singleStep = bar.singleStep();
    const QRect handle = bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, &bar);
    // The events go to the native window and find the bar by position, as real ones do, so the
    // points are mapped to window coordinates.
    QWidget* window = bar.window();
    const QPoint from = bar.mapTo(window, handle.center());
    QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, from);
    // Ten moves add up to the bar's full height: on a bar 200 high, step 3 is 200 * 3 / 10 = 60
    // pixels up. Starting inside the bar, a full height up ends above its top edge, which pulls
    // the handle as far as it goes.
    for (int step = 1; step <= 10; ++step) {
        QTest::mouseMove(window->windowHandle(), from - QPoint(0, bar.height() * step / 10));
    }
    QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, from - QPoint(0, bar.height()));
}

TEST(MessageRows, ReplacesKnownEmojiTags) {
    // An unknown tag stays as typed. In the doubled brackets the inner pair forms the tag, so the
    // outer pair is left around the emoji.
    EXPECT_EQ(withEmoji("[微笑][未知] [[点赞]]"), "🙂[未知] [👍]");
    EXPECT_EQ(defaultEmoji().size(), 53);
    // A repeated tag would share one entry and make the map smaller than the list.
    EXPECT_EQ(kivEmojiByTag().size(), 53) << "every tag is its own";
    // Emoji, unlike tags, may repeat, so an emoji does not lead back to a single tag.
    EXPECT_EQ(kivEmojiByTag().value(u"[囧]").emoji, kivEmojiByTag().value(u"[苦笑]").emoji);
    // U+FE0F asks for the coloured form of the heart; without it a font may draw a plain text
    // symbol.
    EXPECT_EQ(kivEmojiByTag().value(u"[爱心]").emoji, u"\u2764\uFE0F");
}

TEST_F(ChatScreens, ShowsEveryKindOfRow) {
    using enum standin::ContentType;
    // The window is made tall so that the different rows can be checked and shot together.
    ui.resize({830, 1150});
    chat.say(
        peer, toUser(me),
        "早上好[微笑] 新版的排期已经整理好了，重点是下周三之前完成联调，周五发布。有问题随时找我，我今天都在工位。");
    chat.recall(peer, toUser(me), chat.say(peer, toUser(me), "发错了"));
    chat.sendFile(peer, toUser(me), Image, "草图.png", picture());
    // 2048 / 1024 gives the "2.0 KB" looked for below.
    chat.sendFile(peer, toUser(me), File, "第三季度排期.xlsx", QByteArray(2048, 'x'));
    chat.sendFile(me, toUser(peer), Video, "演示.mp4", QByteArray(4096, 'x'));
    // The cast hands the client's number for voice to the server's enum, so the row is tried with
    // the value the client itself uses.
    chat.sendFile(peer, toUser(me), standin::ContentType(ContentType::kVoice), "留言.m4a", "x");
    chat.addFriend(me, "苏晴");
    startAndOpen(toUser(peer));
    ui.click("发送好友名片");
    ui.fill("搜索好友名称", "无人");
    EXPECT_TRUE(ui.sees("没有匹配的名片"));
    ui.fill("搜索好友名称", "苏");
    ui.shoot("chat/card_picker");
    ui.click("苏晴");
    EXPECT_TRUE(ui.seesMessage("名片已发送"));
    for (const char* shown : {"早上好🙂", "图片", "第三季度排期.xlsx", "2.0 KB", "演示.mp4", "播放语音", "个人名片"}) {
        EXPECT_TRUE(ui.sees(containing(shown)));
    }
    // This message was recalled before the page opened, so its text must not come in with the
    // history.
    EXPECT_FALSE(ui.has("发错了"));
    ui.shoot("chat/rows");
}

TEST_F(ChatScreens, KeepsLongNamesInTheTitleAndAboveMessages) {
    // The Chinese names offer no spaces to break at and the Latin one has long words, so the title
    // and the sender names run out of room in two ways. The layout itself is left to the shot.
    const Id chinese = chat.addFriend(me, u"上海市浦东新区张江高科技园区研发中心产品设计部第三小组组长欧阳慕容"_s);
    const Id latin = chat.addFriend(me, u"Alexandria Montgomery-Fitzwilliam Worthington-Smythe"_s);
    const Id group =
        chat.addGroup(peer, {me, chinese, latin}, u"二〇二六年第三季度华东区域客户回访与满意度调查专项工作协调群"_s).id;
    chat.say(chinese, toGroup(group), u"各位，客户回访表已经更新，请在周四前填好"_s);
    chat.say(latin, toGroup(group), u"Noted, I will send the English version by Thursday"_s);
    startAndOpen(toGroup(group));
    EXPECT_TRUE(ui.sees(containing("English version")));
    ui.shoot("chat/long_names");
}

TEST_F(ChatScreens, EnterSendsButNotWithAModifierOrWhileComposing) {
    startAndOpen(toUser(peer));
    EXPECT_TRUE(ui.sees("暂无消息"));
    ui.shoot("chat/empty");
    // Return in an empty composer sends nothing; the list of texts below has no empty entry.
    ui.press(Qt::Key_Return);
    ui.type("a");
    ui.press(Qt::Key_Return, Qt::ShiftModifier);
    ui.commit("b\u00a0c");
    ui.press(Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
    // While the input method is composing, Return belongs to it. A message that arrives meanwhile
    // must not end the composition either.
    ui.compose("nihao");
    ui.press(Qt::Key_Return);
    chat.say(peer, toUser(me), "在吗");
    EXPECT_TRUE(ui.sees("在吗"));
    EXPECT_TRUE(ui.window().findChild<ui::TextEditor*>()->isComposing());
    ui.commit("你好");
    // Keypad Enter carries the keypad modifier by itself, so that one does not count and the text
    // is sent. Together with Ctrl, above, the same key broke the line.
    ui.press(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(ui.sees("未读"));
    // The sent text retraces the keys: a, a break from Shift+Return, b and c with their no-break
    // space intact, a break from Ctrl+Enter, then the committed words. The peer's message stands
    // first because it arrived while the draft was still open.
    EXPECT_THAT(app.texts(), ElementsAre("在吗", "a\nb\u00a0c\n你好"));
    EXPECT_EQ(draft(), "");

    ui.press(Qt::Key_Escape);
    EXPECT_FALSE(app->activeChat());
}

TEST_F(ChatScreens, APageWithoutAConversationIsAnEmptyOneToOneChat) {
    app.start();
    // Another page name is set first, so chat_peer below can come from the new page alone.
    KivOperationLog::setPage("sessions");
    page = ui.show(new ChatPage(*app.controller));
    EXPECT_EQ(KivOperationLog::currentPage(), "chat_peer");
    EXPECT_TRUE(ui.sees("聊天"));
    EXPECT_TRUE(ui.sees("正在加载消息"));
    EXPECT_FALSE(ui.has("搜索聊天记录"));
    ui.press(Qt::Key_Escape);
    clock.advance(1s);
    EXPECT_FALSE(app->activeChat());
}

TEST_F(ChatScreens, EscapeTakesAPushedChatAway) {
    startAndOpen(toUser(peer));
    // The page may be deleted once it has ended. QPointer turns null in that case, and the wait
    // below accepts either outcome.
    const QPointer<ChatPage> pushed = new ChatPage(*app.controller);
    ui.push(pushed);
    ui.settle();
    ui.press(Qt::Key_Escape);
    waitUntil([&] { return !pushed || pushed->hasEnded(); });
    EXPECT_FALSE(page->hasEnded()) << "the page beneath stays";
}

TEST_F(ChatScreens, FollowsThePeersOnlineState) {
    startAndOpen(toUser(peer));
    EXPECT_TRUE(ui.sees("离线"));
    // The peer has no device in this test, so it is entered as online on the server directly; the
    // page then gets 15 s of clock time to pick that up.
    chat.connections.onlineWithoutClient.insert(peer);
    clock.advance(15s);
    EXPECT_TRUE(ui.sees("在线"));
}

TEST_F(ChatScreens, OpensADocumentButNeverAProgram) {
    FakeShell shell;
    // The names try upper case, a document's ending before the real one, and trailing dots, which
    // Windows drops from a file name, so that "run.bat.." still names run.bat.
    const QStringList programs{"setup.EXE", "发票.pdf.lnk", "run.bat.."};
    for (const QString& name : programs + QStringList{"plan.pdf"}) {
        chat.sendFile(peer, toUser(me), standin::ContentType::File, name, name.toUtf8());
    }
    startAndOpen(toUser(peer));
    for (const QString& name : programs) {
        ui.click(name);
        EXPECT_TRUE(ui.seesMessage("文件打开失败，请确认设备已安装支持此格式的应用"));
    }
    ui.click("plan.pdf");
    waitUntil([&] { return !shell.opened.isEmpty(); });
    // One recorded file after four clicks shows that the three programs did not reach the shell.
    ASSERT_EQ(shell.opened.size(), 1);
    EXPECT_TRUE(shell.opened.first().endsWith("plan.pdf"));
}

TEST_F(ChatScreens, AsksAFormerFriendAgainFromTheNotice) {
    startAndOpen(toUser(peer));
    // The friendship ends on the server while the chat is already open, so it is the send that
    // brings up the notice.
    chat.friends.remove({.uid = peer}, me);
    app.roundTrip();
    app->sendText("在吗");
    ui.waitFor("发送好友验证");
    ui.shoot("chat/not_friends");
    ui.click("发送好友验证");
    ui.click("发送好友申请");
    EXPECT_TRUE(ui.seesMessage("好友申请已发送"));
    EXPECT_TRUE(ui.seesNo("发送好友验证"));
}

TEST_F(ChatScreens, RetriesAFailedSend) {
    startAndOpen(toUser(peer));
    const QString path = newFile("周报.txt");
    ui.files().willChoose({path});
    // The dialog returns a path whose file has been moved away, so the send fails. Moving the file
    // back lets the same row succeed on the retry.
    QFile::rename(path, path + ".away");
    ui.click("发送文件");
    ui.waitFor("发送失败，点击重试");
    ui.shoot("chat/failed");
    QFile::rename(path + ".away", path);
    ui.click("发送失败，点击重试");
    waitUntil([this] { return chat.messages(me, toUser(peer)).size() == 1; });
    EXPECT_TRUE(ui.seesNo("发送失败，点击重试"));
}

TEST_F(ChatScreens, RecoversFromAHistoryError) {
    chat.say(peer, toUser(me), "你好");
    // The history request gets no answer, and the 8 s of clock time below let it run out.
    chat.gateway.ignored = {Command::AskPeerHistory};
    startAndOpen(toUser(peer));
    EXPECT_TRUE(ui.sees("正在加载消息"));
    clock.advance(8s);
    // The gateway must answer again before the click, or the reload would wait like the first
    // request.
    chat.gateway.ignored = {};
    ui.click("重新加载");
    EXPECT_TRUE(ui.sees("你好"));
}

TEST_F(ChatScreens, LeavesTheSessionWithTheFocusAndOnlyTheTopPageReports) {
    startAndOpen(toUser(peer));
    // Opening the chat may already have sent session packets, so later counts are compared with
    // this one.
    const qsizetype entered = sessionPackets();
    emit AppLifecycle::instance().changed(host_api::LifecycleState::inactive);
    // The round trip gives a packet caused by the signal time to reach the server before the count
    // is read.
    app.roundTrip();
    EXPECT_EQ(sessionPackets(), entered + 1);
    emit AppLifecycle::instance().changed(host_api::LifecycleState::resumed);
    clock.advance(1s);
    app.roundTrip();
    const qsizetype back = sessionPackets();
    // This is a lower bound because coming back may enter the session more than once.
    EXPECT_GT(back, entered + 1) << "the page came back";

    // A file dialog in front of the window does not leave the conversation; the application closing does.
    const auto choice = ui.files().willWait();
    ui.click("发送文件");
    emit AppLifecycle::instance().changed(host_api::LifecycleState::inactive);
    app.roundTrip();
    EXPECT_EQ(sessionPackets(), back);
    emit AppLifecycle::instance().changed(host_api::LifecycleState::detached);
    app.roundTrip();
    EXPECT_EQ(sessionPackets(), back + 1);
    // An empty list is a dialog closed without a choice. It ends the page's wait for files before
    // the application resumes.
    choice.complete(QStringList{});
    emit AppLifecycle::instance().changed(host_api::LifecycleState::resumed);
    clock.advance(1s);
    waitUntil([&] {
        app.roundTrip();
        return sessionPackets() > back + 1;
    });
    // A second page of the same conversation over the first one never makes the conversation leave its session.
    // (A history request enters it again, so entries are not counted.)
    const auto leaves = [this] {
        // Entering and leaving share one command; a body with oper 2 is a leave.
        return std::ranges::count_if(chat.gateway.received(me, Command::EnterOrLeave),
                                     [](const auto& packet) { return packet.body.value(u"oper"_s).toInt() == 2; });
    };
    const auto stacked = leaves();
    ui.push(new ChatPage(*app.controller));
    app.roundTrip();
    EXPECT_EQ(leaves(), stacked);
    // The extra two seconds catch a leave that would be sent late, by a timer.
    clock.advance(2s);
    app.roundTrip();
    EXPECT_EQ(leaves(), stacked);
}

TEST_F(ChatScreens, ChosenFilesNeverReachAnotherConversation) {
    const Id other = chat.addFriend(me, "苏晴");
    startAndOpen(toUser(peer));
    const auto choice = ui.files().willWait();
    ui.click("发送文件");
    choice.complete(QStringList{newFile("一.txt"), newFile("二.txt")});
    waitUntil([this] { return !app->messages().isEmpty(); });
    // The conversation changes as soon as a first file shows as a message. That file still goes to
    // the peer; the second one is dropped and reaches neither chat.
    open(toUser(other));
    waitUntil([this] { return !chat.messages(me, toUser(peer)).isEmpty(); });
    app.roundTrip();
    EXPECT_THAT(app->messages(), IsEmpty());
    EXPECT_EQ(chat.messages(me, toUser(peer)).size(), 1);
}

TEST_F(ChatScreens, HoldsThePlaceWhileOlderAndNewerMessagesArrive) {
    // The ids come in order, so index 40 is message 41. With 20 of the 60 messages loaded at
    // first, that is the oldest one on the page.
    const QString oldestShown = QString::number(chat.sayMany(peer, toUser(me), 60)[40]);
    startAndOpen(toUser(peer));
    ui.waitFor("消息 60");
    // The held socket keeps the older page back, so the row can be measured after the wheel turn
    // and before anything goes in above it.
    chat.socketOf(me).hold();
    ui.wheel("聊天记录", -100);
    const QRect place = history().rowRect(oldestShown);
    chat.socketOf(me).release();
    waitUntil([this] { return history().rowCount() > 20; });
    chat.say(peer, toUser(me), "新的");
    chat.say(peer, toUser(me), "更新的");
    ui.waitFor("最新消息 · 2");
    // Older rows have gone in above and two new ones below, yet the row has neither moved nor
    // changed size.
    EXPECT_EQ(history().rowRect(oldestShown), place);
    ui.shoot("chat/new_messages");

    ui.click("最新消息 · 2");
    EXPECT_TRUE(history().isGliding());
    const Instant started = clock.now();
    waitUntil([&] {
        // The glide follows the fake clock, so it advances in steps of 16 ms, about one frame at
        // 60 Hz.
        clock.advance(16ms);
        return !history().isGliding();
    });
    // The last step can run past the end of the glide, so the measured time may be longer than the
    // constant but not shorter.
    EXPECT_GE(clock.now() - started, HistoryView::kLatestGlide);
    EXPECT_EQ(history().offset(), history().maxOffset());
    EXPECT_TRUE(ui.sees("更新的"));
    EXPECT_FALSE(ui.has(containing("最新消息")));
}

TEST_F(ChatScreens, AWheelTurnAtTheTopAsksForOlderMessagesOnceAtATime) {
    chat.sayMany(peer, toUser(me), 60);
    startAndOpen(toUser(peer));
    ui.waitFor("消息 60");
    const auto asks = [this] { return chat.gateway.received(me, Command::AskPeerHistory).size(); };
    const qsizetype before = asks();
    // An ignored request is still recorded as received, which the counts below rely on.
    chat.gateway.ignored = {Command::AskPeerHistory};

    // Where the program moves the view, at the top or not, nothing is asked for.
    const QString oldest = app->messages().first().mid().value();
    const Task<> jump = history().jumpToMessage(oldest);
    passTimeUntil([&] { return jump.isDone() && !history().isGliding(); });
    history().scrollTo(0);
    chat.say(peer, toUser(me), "新的");
    ui.waitFor("最新消息 · 1");
    history().jumpToLatest();
    passTimeUntil([&] { return !history().isGliding(); });
    history().scrollTo(0);
    // A stray request gets time to arrive here, so that an unchanged count means something.
    app.roundTrip();
    ASSERT_EQ(history().offset(), 0);
    EXPECT_EQ(asks(), before);

    for (int turn = 0; turn < 3; ++turn) {
        ui.wheel("聊天记录", -1);
    }
    app.roundTrip();
    EXPECT_EQ(asks(), before + 1) << "one page at a time";

    // The page never came, so the view still stands at the top, where a turn up cannot move it.
    clock.advance(8s);
    // The 8 s let the unanswered request run out; until then a further turn would ask for nothing.
    app.roundTrip();
    ASSERT_EQ(history().offset(), 0);
    chat.gateway.ignored = {};
    const QString top = history().visibleKeys().first();
    const QRect place = history().rowRect(top);
    ui.wheel("聊天记录", -1);
    waitUntil([this] { return history().rowCount() > 20; });
    EXPECT_EQ(asks(), before + 2);
    EXPECT_EQ(history().rowRect(top), place) << "the older page goes in above without a jump";

    // The page kept the view where it was, below the top, so only the user's drag of the bar asks again.
    ASSERT_GT(history().offset(), 24);
    app.roundTrip();
    EXPECT_EQ(asks(), before + 2);
    // The drag is made of mouse events and so counts as the user's, unlike scrollTo above.
    dragScrollBarToTop(*history().findChild<QScrollBar*>());
    waitUntil([this] { return history().rowCount() > 40; });
    EXPECT_EQ(asks(), before + 3);
}

TEST_F(ChatScreens, AJumpFindsOnlyServerIdsAndStopsWithTheMessageAThirdDownTheView) {
    const QList<Id> said = chat.sayMany(peer, toUser(me), 18);
    startAndOpen(toUser(peer));
    ui.waitFor("消息 18");
    const QString target = QString::number(said[3]);
    const Task<> found = history().jumpToMessage(target);
    // Both conditions are needed, since the view may still be gliding when the task is done.
    passTimeUntil([&] { return found.isDone() && !history().isGliding(); });
    // The row's top comes to rest at 32 % of the view's height: in a view 600 high, 600 * 32 / 100
    // = 192. Multiplying first matters, as 32 / 100 in integers is 0.
    const int third = history().height() * 32 / 100;
    EXPECT_EQ(history().rowRect(target).y(), third);
    chat.say(peer, toUser(me), "新的");
    ui.waitFor("最新消息 · 1");
    EXPECT_EQ(history().rowRect(target).y(), third) << "the view no longer follows the newest message";

    // The whole history is here, and a message on its way has only its local id.
    chat.socketOf(me).hold();
    app->sendText("还没送达");
    const KivMessage pending = app->messages().last();
    ASSERT_FALSE(pending.mid());
    const Task<> local = history().jumpToMessage(pending.localId());
    waitUntil([&] {
        clock.advance(100ms);
        return local.isDone() && !history().isGliding();
    });
    EXPECT_TRUE(ui.seesMessage("原消息不在当前可加载的聊天记录中")) << "a local id is no message's server id";
}

TEST_F(ChatScreens, AQuoteLeadsToItsUnloadedOriginal) {
    // Index 14 is message 15 of 70. The page opens with the newest messages, so older history has
    // to load before there is a row to jump to.
    const QString original = QString::number(chat.sayMany(peer, toUser(me), 70)[14]);
    startAndOpen(toUser(peer));
    // The quoted message is made by hand from a text and the original's server id, so sending it
    // does not load the original.
    app->sendText("同意", {}, KivMessage({.text = "消息 15", .mid = original}));
    app.roundTrip();
    ui.click("查看原消息");
    passTimeUntil([&] { return history().visibleKeys().contains(original) && !history().isGliding(); });
    EXPECT_EQ(history().rowRect(original).y(), history().height() * 32 / 100);

    // No message of this chat has the id 1. The task must still end, with a message to the user
    // instead of a move.
    const Task<> jump = history().jumpToMessage("1");
    passTimeUntil([&] { return jump.isDone(); });
    EXPECT_TRUE(ui.seesMessage("原消息不在当前可加载的聊天记录中"));
}

TEST_F(ChatScreens, SelectsCopiesAndQuotesInAGroup) {
    const Id group = chat.addGroup(peer, {me}).id;
    chat.say(peer, toGroup(group), "周五发布[点赞]");
    startAndOpen(toGroup(group));
    ui.drag("周五发布👍", {200, 0});
    ui.press(Qt::Key_C, Qt::ControlModifier);
    const QString tail = QGuiApplication::clipboard()->text();
    // Where in the text the drag begins depends on the font, so the check fixes the two ends of
    // the selection and not its exact length.
    EXPECT_TRUE(tail.endsWith("布👍") && !tail.startsWith("周"));
    ui.rightClick("周五发布👍");
    ui.click("全选");
    ui.press(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "周五发布👍");

    // The click is there to clear the selection before the menu is used on the message itself.
    ui.click("周五发布👍");
    ui.rightClick("周五发布👍");
    ui.click("复制");
    // Copying a selection gave the emoji as shown; copying the message gives the text as it was
    // sent, with its tag.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "周五发布[点赞]");
    waitUntil([this] { return ui.isEnabled("发送图片"); });
    ui.rightClick("周五发布👍");
    ui.click("引用");
    ui.commit("收到，我来准备发布说明");
    ui.shoot("chat/quoting");
    ui.click("发送");
    EXPECT_TRUE(ui.sees("查看原消息"));
    // Sending also takes the quote out of the composer, so the next message does not carry it.
    EXPECT_FALSE(ui.has("取消引用"));
    app.roundTrip();
    ui.shoot("chat/group");
}

TEST_F(ChatScreens, AMutedMemberCannotWriteAndALeftGroupIsRetired) {
    standin::chat::Group& group = chat.addGroup(peer, {me});
    group.allMuted = true;
    startAndOpen(toGroup(group.id));
    EXPECT_TRUE(ui.sees("群禁言开启"));
    EXPECT_FALSE(ui.isEnabled("发送文件"));
    EXPECT_EQ(ui.window().findChild<ui::TextEditor*>()->placeholderText(), "群禁言中");
    ui.shoot("chat/muted");
    // A second page is stacked so that leaving the group meets both cases: this one can be taken
    // away, the one beneath cannot.
    const QPointer<ChatPage> pushed = new ChatPage(*app.controller);
    ui.push(pushed);
    app.roundTrip();
    await(app->leaveGroup(QString::number(group.id)));
    EXPECT_TRUE(ui.sees("该群聊已不可用，请返回会话列表"));
    waitUntil([&] { return !pushed || pushed->hasEnded(); });
    EXPECT_TRUE(ui.sees("聊天")) << "the page that cannot go keeps the retired view";
    // The group's name goes along with its actions, and the title falls back to a plain one.
    for (const char* gone : {"项目组", "群设置", "举报群聊", "群禁言开启", "发送文件"}) {
        EXPECT_FALSE(ui.has(QString::fromUtf8(gone))) << gone;
    }
    ui.shoot("chat/retired");
}

TEST_F(ChatScreens, TheWeightiestReasonNotToWriteStandsInTheComposer) {
    standin::chat::Group& group = chat.addGroup(peer, {me});
    // Mute and curfew hold at the same time, and suspension joins them below. The composer has
    // room for one hint, so the order is suspension, curfew, mute, and a lower reason shows once
    // those above it are lifted.
    group.members.at(me).mute = standin::chat::Mute::Permanent;
    chat.state.curfew.active = true;
    const QString curfew = chat.state.curfew.notice + "（每日 23:00-06:00）";
    const auto hint = [this] { return ui.window().findChild<ui::TextEditor*>()->placeholderText(); };
    startAndOpen(toGroup(group.id));
    EXPECT_TRUE(ui.sees(curfew)) << "the band";
    EXPECT_EQ(hint(), curfew) << "the curfew outweighs the mute";
    EXPECT_FALSE(ui.isEnabled("发送文件"));

    chat.groups.suspend(group, true);
    app.roundTrip();
    EXPECT_TRUE(ui.sees("本群已封停，暂时无法发送消息"));
    EXPECT_EQ(hint(), "本群已封停，暂时无法发送消息") << "suspension outweighs the curfew";
    ui.shoot("chat/suspended");

    chat.groups.suspend(group, false);
    chat.state.curfew.active = false;
    // The curfew was switched off in the server's state directly, so the app loads the client
    // switches again to learn of it.
    await(app->loadClientSwitches());
    app->openChat(app.chatWith(toGroup(group.id)));
    ui.show(new ChatPage(*app.controller));
    app.roundTrip();
    waitUntil([&] { return hint() == "你已被禁言"; });
    ui.shoot("chat/member_muted");
}

TEST(ChatHeader, CountsPendingApplicationsUpTo99) {
    // Zero and below give no badge, and 99 is the last count shown as a number. 1LL << 40 needs
    // more than 32 bits: cut to an int it would be 0 and lose its badge.
    const std::pair<qint64, QString> cases[] = {{-1, ""},   {0, ""},      {1, "1"},
                                                {99, "99"}, {100, "99+"}, {1LL << 40, "99+"}};
    for (const auto& [count, text] : cases) {
        EXPECT_EQ(kivPendingBadgeText(count), text) << count;
    }
}

TEST_F(ChatScreens, TheTitleBarShowsEachActionWhereItAppliesWithItsCount) {
    standin::chat::Group& group = chat.addGroup(me, {peer});
    int opened = 0;
    qint64 pending = 0;
    // The callbacks capture opened and pending by reference, so the test can count the clicks and
    // change the badge after the buttons are made.
    const ChatHeaderAction rows[] = {
        {.icon = "gear"_icon,
         .toolTip = "群设置",
         .shown = [](const ChatController&, const KivChat& chat) { return chat.isGroup(); },
         .open = [&](ChatPage&, const KivChat&) { ++opened; },
         .badge = [&](const ChatController&, const KivChat&) { return pending; }},
        {.icon = "telephone"_icon,
         .toolTip = "语音通话",
         .shown = [](const ChatController&, const KivChat& chat) { return !chat.isGroup(); },
         .open = [](ChatPage&, const KivChat&) {}},
    };
    startAndOpen(toGroup(group.id));
    page->setActions(page->headerButtons(rows));
    ui.settle();
    EXPECT_FALSE(ui.has("语音通话"));
    // The count is read through the button's accessible description, which is empty while there is
    // nothing to count.
    EXPECT_EQ(ui.widget("群设置")->accessibleDescription(), "");
    pending = 120;
    // Changing the variable alone tells the page nothing; the sync makes it ask for the badge
    // again, and 120 comes out as 99+.
    page->requestSync();
    ui.settle();
    EXPECT_EQ(ui.widget("群设置")->accessibleDescription(), "99+");
    ui.click("群设置");
    EXPECT_EQ(opened, 1);

    chat.say(peer, toGroup(group.id), "在吗");
    ui.rightClick("在吗");
    ui.click("多选");
    EXPECT_FALSE(ui.has("群设置")) << "multi-select has its own bar";
}

/// Records which header page opened; the group settings answer as told.
class HeaderOpener final : public NullScreenOpener {
public:
    // The returned task is already complete, so the page carries on at once with no screen to
    // close.
    Task<> openChatReport(ChatController&, const KivChat&) override {
        opened.append("report");
        return Task<>::ready();
    }
    Task<bool> openGroupSettings(ChatController&, const KivChat&) override {
        opened.append("settings");
        return Task<bool>::ready(settingsAnswer);
    }
    Task<> openChatHistorySearch(ChatController&, const KivChat&) override {
        opened.append("search");
        return Task<>::ready();
    }

    QStringList opened;
    bool settingsAnswer = false;
};

TEST_F(ChatScreens, EachHeaderPageIsLoggedUnderItsTarget) {
    // The opener and the log are made before the device starts, so the page's actions find them in
    // place.
    HeaderOpener opener;
    RecordedLog log;
    standin::chat::Group& group = chat.addGroup(me, {peer});
    group.notice = standin::chat::GroupNotice{.id = 1, .content = "周五发布"};
    startAndOpen(toUser(peer));
    EXPECT_EQ(KivOperationLog::currentPage(), "chat_peer");
    ui.click("举报");
    ui.click("搜索聊天记录");
    ASSERT_EQ(log.events("chat.report_open").size(), 1);
    EXPECT_EQ(log.events("chat.report_open").last()["targetType"].text(), "user");
    EXPECT_EQ(log.events("chat.report_open").last()["targetId"].text(), QString::number(peer));

    open(toGroup(group.id));
    app.roundTrip();
    ui.waitFor("周五发布");
    EXPECT_EQ(KivOperationLog::currentPage(), "chat_group");
    // The notice changes on the server just before the settings open. The opener answers false,
    // and the page must show the new text all the same.
    group.notice->content = "发布改到周六";
    ui.click("群设置");
    EXPECT_TRUE(ui.sees("发布改到周六")) << "the settings may have changed the notice";
    ui.click("举报群聊");
    // The first two come from the one-to-one chat, the last two from the group.
    EXPECT_THAT(opener.opened, ElementsAre("report", "search", "settings", "report"));
    const QList<Json> settings = log.events("group.settings_open");
    ASSERT_EQ(settings.size(), 1);
    EXPECT_EQ(settings.last()["targetType"].text(), "group");
    EXPECT_EQ(settings.last()["targetId"].text(), QString::number(group.id));
    EXPECT_EQ(settings.last()["details"]["cacheHit"].asBool(), true) << "the mute check loaded the group";
    EXPECT_EQ(settings.last()["details"]["pendingCount"].asInteger(), 0);
    // Both reports are logged under one event name, so the group's is the last of them.
    const Json groupReport = log.events("chat.report_open").last();
    EXPECT_EQ(groupReport["targetType"].text(), "group");
    EXPECT_EQ(groupReport["targetId"].text(), QString::number(group.id));
}

TEST_F(ChatScreens, ADoubleClickSelectsAWordAndCopiesIt) {
    chat.say(peer, toUser(me), "release notes ready");
    startAndOpen(toUser(peer));
    ui.doubleClick("release notes ready");
    ui.press(Qt::Key_C, Qt::ControlModifier);
    const QString word = QGuiApplication::clipboard()->text();
    // Which word lies under the double click depends on the font, so one of the three is enough; a
    // space or the whole line is not.
    EXPECT_TRUE(word == "release" || word == "notes" || word == "ready") << word.toStdString();
}

TEST_F(ChatScreens, TurnsSpinnersOnlyWhileOneIsInView) {
    chat.sendFile(peer, toUser(me), standin::ContentType::Image, "白板.png", picture());
    // Requests with /media/ in their path are held back, so the chat itself loads while the
    // picture keeps waiting.
    standin::Script& download =
        server.script("*").when([](const standin::Request& request) { return request.path.contains("/media/"); });
    download.holdRequest().always();
    startAndOpen(toUser(peer));
    ui.waitFor("图片");
    EXPECT_TRUE(history().isTicking()) << "the picture is on its way";
    download.release();
    waitUntil([&] { return !history().isTicking(); });

    // Thirty rows give the view room to scroll, so that the message sent next can be out of view
    // at offset 0.
    chat.sayMany(peer, toUser(me), 30);
    ui.waitFor("消息 30");
    // With the socket held, the sent message stays on its way and its spinner keeps turning.
    chat.socketOf(me).hold();
    ui.type("马上到");
    ui.press(Qt::Key_Return);
    waitUntil([&] { return history().isTicking(); });
    history().scrollTo(0);
    // The message is still unsent, as the socket is released afterwards; the ticking ends because
    // its row has left the view.
    waitUntil([&] { return !history().isTicking(); });
    chat.socketOf(me).release();
}

TEST_F(ChatScreens, ShowsRowsAndTheirControlsToAssistiveTechnology) {
    FakeShell shell;
    chat.say(peer, toUser(me), "方案见附件");
    chat.sendFile(peer, toUser(me), standin::ContentType::File, "方案.pdf", "%PDF");
    startAndOpen(toUser(peer));
    ui.waitFor("方案.pdf");

    // Qt owns these interfaces, so nothing here deletes them. Two are kept until the end to check
    // that they turn invalid.
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&history());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->role(), QAccessible::List);
    ASSERT_EQ(list->childCount(), 2);
    QAccessibleInterface* text = list->child(0);
    QAccessibleInterface* file = list->child(1);
    EXPECT_EQ(text->role(), QAccessible::ListItem);
    EXPECT_TRUE(text->text(QAccessible::Name).contains("方案见附件"));
    EXPECT_EQ(list->indexOfChild(file), 1);
    EXPECT_EQ(file->parent(), list);
    // Accessible rectangles are in screen coordinates, so the centre is mapped back into the view.
    EXPECT_TRUE(history().rect().contains(history().mapFromGlobal(file->rect().center())));

    QAccessibleInterface* open = nullptr;
    // The button is found by its name, which leaves the order of the row's controls free.
    for (int index = 0; index < file->childCount(); ++index) {
        if (file->child(index)->text(QAccessible::Name) == "打开文件") {
            open = file->child(index);
        }
    }
    ASSERT_TRUE(open);
    EXPECT_EQ(open->role(), QAccessible::Button);
    EXPECT_EQ(file->childAt(open->rect().center().x(), open->rect().center().y()), open);
    ASSERT_TRUE(open->actionInterface());
    // A press through the accessibility interface must do what a click does, up to handing the
    // file to the shell.
    open->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    waitUntil([&] { return !shell.opened.isEmpty(); });
    EXPECT_TRUE(shell.opened.first().endsWith(".pdf")) << shell.opened.first().toStdString();

    // What scrolls out of view is no longer offered.
    chat.sayMany(peer, toUser(me), 30);
    ui.waitFor("消息 30");
    EXPECT_FALSE(text->isValid());
    EXPECT_FALSE(open->isValid());
    // The chat holds 2 + 30 = 32 messages by now, but the list counts the rows in view.
    EXPECT_EQ(list->childCount(), history().visibleKeys().size());
}

} // namespace
} // namespace quorvia::testing
