#include "composer_fixture.h"
#include "features/chat/ui/conversation/group_notice_ticker.h"

#include <QClipboard>

namespace quorvia::testing {
namespace {

TEST_F(ComposerScreens, MentionsOneMemberAndEveryoneAsTheOwner) {
    const Id other = chat.addFriend(me, "苏晴");
    const Id group = chat.addGroup(me, {peer, other}, "发布小组").id;
    startAndOpen(toGroup(group));
    ui.type("请 @");
    ui.waitFor("@ 群成员");
    EXPECT_TRUE(ui.sees("仅群主/管理员可用"));
    EXPECT_TRUE(ui.sees("群主"));
    ui.shoot("chat/mention_picker");
    ui.click("陈远");
    EXPECT_EQ(draft(), "请 @陈远 ");

    ui.type("和");
    ui.click("@群成员"); // right after a letter, an "@" is no mention
    EXPECT_FALSE(ui.has("@ 群成员"));
    ui.press(Qt::Key_Backspace);
    ui.type(" ");
    ui.click("@群成员");
    ui.click("@全体成员");
    EXPECT_EQ(draft(), "请 @陈远 和 @全体成员 ");
    ui.type("看一下");
    ui.press(Qt::Key_Return);
    waitUntil([&] { return !sentTexts(toGroup(group)).isEmpty(); });
    const standin::chat::Message message = sent(toGroup(group), ContentType::Text).front();
    EXPECT_EQ(message.content, "请 @陈远 和 @全体成员 看一下");
    EXPECT_EQ(message.extra.value("at").toString(), QString::number(peer) + "," + QString::number(other));
    EXPECT_EQ(draft(), "");
}

TEST_F(ComposerScreens, AMemberMentionsWithoutEveryoneAndADeletedMentionIsNotSent) {
    const Id group = chat.addGroup(peer, {me}, "发布小组").id;
    startAndOpen(toGroup(group));
    ui.type("@");
    ui.waitFor("@ 群成员");
    EXPECT_FALSE(ui.has("@全体成员"));
    ui.back();
    EXPECT_TRUE(ui.seesNo("@ 群成员"));
    ui.type("陈");
    ui.click("陈远");
    EXPECT_EQ(draft(), "@陈远 ");

    // Text that the program puts in opens no picker.
    QGuiApplication::clipboard()->setText("@");
    ui.press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(draft(), "@陈远 @");
    EXPECT_FALSE(ui.has("@ 群成员"));
    ui.press(Qt::Key_A, Qt::ControlModifier);
    ui.type("好");
    ui.press(Qt::Key_Return);
    waitUntil([&] { return !sentTexts(toGroup(group)).isEmpty(); });
    EXPECT_FALSE(sent(toGroup(group), ContentType::Text).front().extra.contains("at"));
}

TEST_F(ComposerScreens, ThePickerSaysWhyNobodyCanBeMentioned) {
    const Id group = chat.addGroup(peer, {me}).id;
    startAndOpen(toGroup(group));
    server.script("/chat/groupUserList.tio_x").reply(standin::Reply::fail("成员列表暂不可用")).always();
    ui.type("@");
    EXPECT_TRUE(ui.sees("暂无可 @ 的群成员")); // a plain member, and no members stored with the conversation
    ui.back();
    server.script("/chat/group.tio_x").reply(standin::Reply::fail("群不存在")).always();
    ui.type("x @");
    EXPECT_TRUE(ui.sees("群不存在"));
}

TEST_F(ComposerScreens, AMentionFromAMembersAvatarGoesWithTheMessage) {
    const Id group = chat.addGroup(peer, {me}).id;
    chat.say(peer, toGroup(group), "大家好");
    startAndOpen(toGroup(group));
    ui.type("请 ");
    ui.rightClick(Target("成员头像").beside("大家好"));
    ui.click("@TA");
    EXPECT_EQ(draft(), "请 @陈远 ");
    EXPECT_FALSE(ui.has("@ 群成员"));
    ui.type("确认");
    ui.press(Qt::Key_Return);
    waitUntil([&] { return !sentTexts(toGroup(group)).isEmpty(); });
    EXPECT_EQ(sent(toGroup(group), ContentType::Text).front().extra.value("at").toString(), QString::number(peer));
}

TEST_F(ComposerScreens, AnInputMethodsCompositionOutlivesNotificationsAndAReconnect) {
    const Id group = chat.addGroup(me, {peer}).id;
    startAndOpen(toGroup(group));
    ui.compose("nihao");
    chat.say(peer, toGroup(group), "在吗");
    EXPECT_TRUE(ui.sees("在吗"));
    app.cutSocket();
    app.waitUntilConnected();
    app.roundTrip();
    EXPECT_TRUE(field().isComposing());
    ui.press(Qt::Key_Return);
    EXPECT_THAT(sentTexts(toGroup(group)), IsEmpty());
    ui.commit("你好 ");
    ui.commit("@");
    ui.waitFor("@ 群成员");
    ui.back();
    EXPECT_EQ(draft(), "你好 @");
}

TEST_F(ComposerScreens, BreaksLinesWhereTheCaretIsAndSendsOnceWhileEnterIsHeld) {
    startAndOpen(toUser(peer));
    ui.type("ab");
    ui.press(Qt::Key_Left);
    ui.press(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(draft(), "a\nb");
    ui.press(Qt::Key_A, Qt::ControlModifier);
    ui.press(Qt::Key_Return, Qt::AltModifier);
    EXPECT_EQ(draft(), "\n");
    ui.press(Qt::Key_Return);
    EXPECT_EQ(draft(), "\n"); // blank: nothing to send, and no further break
    EXPECT_FALSE(ui.isEnabled("发送"));

    ui.type("x");
    ui.press(Qt::Key_Return);
    pressRepeated(Qt::Key_Return);
    QGuiApplication::clipboard()->setText("贴");
    pressRepeated(Qt::Key_V, Qt::ControlModifier);
    app.roundTrip();
    EXPECT_THAT(app.texts(), ElementsAre("x"));
    EXPECT_EQ(draft(), "贴"); // the field's own paste
    EXPECT_FALSE(std::ranges::any_of(host.calls(), [](const FakeHost::RecordedCall& call) {
        return call.call.method == "readFreltoClipboardJson";
    }));
}

TEST_F(ComposerScreens, TheGroupsCooldownCountsDownOnTheButtonAndHoldsBackEnter) {
    standin::chat::Group& group = chat.addGroup(peer, {me});
    group.messageIntervalMs = 10'000;
    startAndOpen(toGroup(group.id));
    ui.type("第一条");
    ui.press(Qt::Key_Return);
    EXPECT_TRUE(ui.sees("10秒"));
    ui.type("第二条");
    ui.press(Qt::Key_Return);
    EXPECT_EQ(draft(), "第二条");
    clock.advance(4s);
    EXPECT_TRUE(ui.sees("6秒"));
    clock.advance(6s);
    ui.press(Qt::Key_Return);
    waitUntil([&] { return sentTexts(toGroup(group.id)).size() == 2; });
    EXPECT_THAT(sentTexts(toGroup(group.id)), ElementsAre("第一条", "第二条"));
}

TEST_F(ComposerScreens, AMuteDisablesTheComposerAndHidesItsPanelButKeepsTheDraft) {
    standin::chat::Group& group = chat.addGroup(peer, {me});
    startAndOpen(toGroup(group.id));
    ui.type("写到一半");
    ui.click("表情");
    ui.waitFor("基础表情");
    chat.groups.muteMember(group, peer, me, standin::chat::Mute::Permanent);
    EXPECT_TRUE(ui.seesNo("基础表情"));
    EXPECT_FALSE(ui.isEnabled("表情"));
    EXPECT_FALSE(ui.isEnabled("发送"));
    EXPECT_EQ(field().placeholderText(), "你已被禁言");
    EXPECT_EQ(draft(), "写到一半");

    chat.groups.muteMember(group, peer, me, standin::chat::Mute::None);
    waitUntil([&] { return ui.isEnabled("发送"); });
    EXPECT_TRUE(ui.has("基础表情")); // the panel was never closed
}

TEST_F(ComposerScreens, AGroupChatEndedWhileItsNoticeLoadsLeavesNothingBehind) {
    const Id group = chat.addGroup(me, {peer}).id;
    app.start();
    standin::Script& profile = server.script("/chat/group.tio_x").holdRequest().always();
    app->openChat(app.chatWith(toGroup(group)));
    auto window = std::make_unique<ui::Navigator>();
    window->replaceAll(new ChatPage(*app.controller));
    window->show();
    waitUntil([&] { return profile.waiting() > 0; });
    window.reset();
    ui.settle();
    profile.release();
    app.roundTrip();
}

TEST_F(ComposerScreens, ShowsTheGroupNoticeAndSlidesOneThatIsTooLong) {
    standin::chat::Group& group = chat.addGroup(me, {peer});
    const QString notice = "本周五晚上八点进行系统升级，期间消息可能延迟，请提前保存好手头的工作，升级完成后会在群里通"
                           "知大家，如有紧急问题请直接电话联系值班同事";
    group.notice = standin::chat::GroupNotice{.id = 1, .content = "  " + notice + "\n"};
    startAndOpen(toGroup(group.id));
    ui.waitFor(notice);
    ui.shoot("chat/group_notice");
    const int start = ui.rectOf(notice).x();
    clock.advance(3s);
    ui.shoot("chat/group_notice_slid");
    EXPECT_LT(ui.rectOf(notice).x(), start);
    clock.advance(3s);
    ui.settle();
    ui.shoot("chat/group_notice");
    EXPECT_EQ(ui.rectOf(notice).x(), start);

    ui.click("群公告");
    EXPECT_TRUE(ui.sees("关闭"));
    ui.shoot("chat/group_notice_dialog");
    ui.click("关闭");
    EXPECT_TRUE(ui.seesNo("关闭"));

    // As after its settings were edited: a second reload while the first runs is dropped, and the answer shows.
    group.notice->content = "升级改到周六";
    auto* ticker = ui.window().findChild<GroupNoticeTicker*>();
    const qsizetype loads = server.count("/chat/group.tio_x");
    ticker->reload();
    ticker->reload();
    EXPECT_TRUE(ui.sees("升级改到周六"));
    EXPECT_EQ(server.count("/chat/group.tio_x"), loads + 1);
    clock.advance(3s);
    EXPECT_EQ(ui.rectOf("升级改到周六").x(), start); // it fits, so it stays
}

TEST_F(ComposerScreens, AGroupWithoutANoticeHasNoLine) {
    standin::chat::Group& group = chat.addGroup(me, {peer});
    group.notice = standin::chat::GroupNotice{.id = 1, .content = "   "};
    startAndOpen(toGroup(group.id));
    EXPECT_TRUE(ui.sees("暂无消息"));
    EXPECT_FALSE(ui.has("群公告"));
}

} // namespace
} // namespace quorvia::testing
