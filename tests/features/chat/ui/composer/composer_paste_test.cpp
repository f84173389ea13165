#include "composer_fixture.h"
#include "core/config/build_settings.h"
#include "support/environment.h"
#include "support/services/recorded_log.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>

namespace quorvia::testing {
namespace {

TEST_F(ComposerScreens, PastesTextAndSendsAPastedImage) {
    using namespace standin::chat;
    RecordedLog log;
    startAndOpen(toUser(peer));
    ui.type("前后");
    ui.press(Qt::Key_Left);
    QGuiApplication::clipboard()->setText("中间");
    ui.press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(draft(), "前中间后");

    host.desktop().clipboardPng = samples::chart(1);
    ui.press(Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    waitUntil([&] { return sent(toUser(peer), ContentType::Image).size() == 1; });
    EXPECT_EQ(draft(), "前中间后");
    const QDir temporary(BuildSettings::current().temporaryFolder);
    waitUntil([&] { return temporary.entryList({"kiv_clipboard_*.png"}).isEmpty(); });
    ASSERT_EQ(log.events("windows_clipboard_image_sent").size(), 1);
    EXPECT_EQ(log.events("windows_clipboard_image_sent").front()["result"].text(), "success");
}

TEST_F(ComposerScreens, KeepsAPastedImageWhoseUploadFailedForItsRetry) {
    RecordedLog log;
    startAndOpen(toUser(peer));
    chat.uploads.sizeLimit = 16;
    host.desktop().clipboardPng = standin::chat::samples::chart(2);
    ui.press(Qt::Key_V, Qt::ControlModifier);
    ui.waitFor("发送失败，点击重试");
    waitUntil([&] { return !log.events("windows_clipboard_image_sent").isEmpty(); });
    EXPECT_EQ(log.events("windows_clipboard_image_sent").front()["result"].text(), "error");
    ASSERT_EQ(app->messages().size(), 1);
    const QString kept = app->messages().front().localFilePath().value_or(QString());
    EXPECT_EQ(QFileInfo(kept).dir(), QDir(BuildSettings::current().temporaryFolder));
    EXPECT_TRUE(QFileInfo(kept).fileName().startsWith("kiv_clipboard_"));
    EXPECT_TRUE(QFileInfo::exists(kept));

    chat.uploads.sizeLimit.reset();
    ui.click("发送失败，点击重试");
    waitUntil([&] { return chat.messages(me, toUser(peer)).size() == 1; });
}

TEST_F(ComposerScreens, InsertsOrSendsQuickPhrases) {
    using namespace standin::chat;
    startAndOpen(toUser(peer));
    const QString picture = newFile("报价.PNG?x=1", samples::chart(3));
    const QString sheet = newFile("报价单.pdf", "%PDF");
    setQuickPhrase(false, {{0, "您好，"}, {1, picture}, {0, "\u00a0报价见附件 "}});
    ui.press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(draft(), "您好，\u00a0报价见附件 ");

    setQuickPhrase(true, {{0, ""}, {0, "您好"}, {2, picture}, {1, "  " + sheet}, {7, "略过"}, {0, "谢谢"}});
    ui.press(Qt::Key_V, Qt::ControlModifier);
    waitUntil([&] { return sentTexts(toUser(peer)).size() == 2; });
    EXPECT_THAT(sentTexts(toUser(peer)), ElementsAre("您好", "谢谢"));
    EXPECT_EQ(sent(toUser(peer), ContentType::Image).size(), 1);
    EXPECT_EQ(sent(toUser(peer), ContentType::File).size(), 1);
    EXPECT_EQ(draft(), "您好，\u00a0报价见附件 ");
}

TEST_F(ComposerScreens, AQuickPhraseStopsAtTheFirstProblem) {
    struct Case {
        QList<std::pair<int, QString>> items;
        QString shown;
        qsizetype textsSent;
    };
    const QString missing = testPath("不存在.png");
    const Case cases[] = {
        {{{0, "第一条"}, {1, missing}, {0, "不会发出"}}, "Frelto快捷短语已停止：快捷短语中的附件不存在", 1},
        {{{0, "   "}, {0, "不会发出"}}, "Frelto快捷短语已停止：文字消息发送失败", 0},
    };
    startAndOpen(toUser(peer));
    qsizetype before = 0;
    for (const Case& test : cases) {
        setQuickPhrase(true, test.items);
        ui.press(Qt::Key_V, Qt::ControlModifier);
        EXPECT_TRUE(ui.seesMessage(test.shown));
        app.roundTrip();
        EXPECT_EQ(sentTexts(toUser(peer)).size(), before + test.textsSent) << test.shown.toStdString();
        before = sentTexts(toUser(peer)).size();
    }

    host.desktop().quickPhrasePayload = R"({"send": true, "data": [{"type": "0"}]})";
    ui.press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(ui.seesMessage("Frelto快捷短语格式无效，已取消本次发送"));
    host.script("readFreltoClipboardJson",
                [](const host_api::MethodCall&) { return host_api::Error{"frelto_clipboard_read_failed", "忙"}; });
    ui.press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(ui.seesMessage("Frelto快捷短语读取失败，已取消本次发送"));
    EXPECT_EQ(draft(), "");
}

TEST_F(ComposerScreens, AQuickPhraseRefusedByTheGroupsCooldownStopsWithTheReason) {
    standin::chat::Group& group = chat.addGroup(peer, {me});
    group.messageIntervalMs = 60'000;
    startAndOpen(toGroup(group.id));
    const QString picture = newFile("图.png", standin::chat::samples::chart(4));
    setQuickPhrase(true, {{0, "先发文字"}, {1, picture}, {0, "不会发出"}});
    ui.press(Qt::Key_V, Qt::ControlModifier);
    waitUntil([&] { return ui.message().startsWith("Frelto快捷短语已停止："); });
    EXPECT_THAT(ui.message().toStdString(), StartsWith("Frelto快捷短语已停止：你发送消息太快了"));
    app.roundTrip();
    EXPECT_THAT(sentTexts(toGroup(group.id)), ElementsAre("先发文字"));

    setQuickPhrase(true, {{0, "再来"}});
    ui.press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(ui.seesMessage(containing("Frelto快捷短语已停止")));
}

TEST_F(ComposerScreens, NothingOfAQuickPhraseOrABatchReachesTheNextConversation) {
    using namespace standin::chat;
    const Id other = chat.addFriend(me, "苏晴");
    startAndOpen(toUser(peer));
    chat.uploads.pendingPreparations = 1'000;
    const QString picture = newFile("图.png", samples::chart(5));
    setQuickPhrase(true, {{1, picture}, {0, "不能发给别人"}});
    ui.press(Qt::Key_V, Qt::ControlModifier);
    const auto videos = ui.files().willWait();
    ui.click("发送视频");
    setQuickPhrase(true, {{0, "又一条"}});
    ui.press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(ui.seesMessage("Frelto快捷短语正在发送，请稍候"));

    open(toUser(other));
    videos.complete(QStringList{newFile("片.avi", samples::video(2, 1))});
    chat.uploads.pendingPreparations = 0;
    // The image was on its way before the switch, and still reaches its own conversation.
    waitUntil([&] {
        clock.advance(1s);
        return sent(toUser(peer), ContentType::Image).size() == 1;
    });
    app.roundTrip();
    EXPECT_TRUE(ui.seesMessage("Frelto快捷短语已停止：会话已切换，已停止发送"));
    EXPECT_THAT(chat.messages(me, toUser(other)), IsEmpty());
    EXPECT_THAT(sentTexts(toUser(peer)), IsEmpty());
}

TEST_F(ComposerScreens, APasteThatEndsAfterASwitchSendsNothingToTheNextConversation) {
    const Id other = chat.addFriend(me, "苏晴");
    startAndOpen(toUser(peer));
    // The conversation changes while the host reads the clipboard.
    const auto switchingWhileRead = [&](const QByteArray& answer) {
        return [this, other, answer](const host_api::MethodCall&) -> host_api::Reply {
            app->openChat(app.chatWith(toUser(other)));
            return answer.isEmpty() ? host_api::Success{} : host_api::Success{answer};
        };
    };
    host.script("readClipboardPng", switchingWhileRead(standin::chat::samples::chart(7)));
    ui.press(Qt::Key_V, Qt::ControlModifier);
    app.roundTrip();
    EXPECT_THAT(chat.messages(me, toUser(other)), IsEmpty());
    EXPECT_THAT(app->messages(), IsEmpty());
    EXPECT_THAT(QDir(BuildSettings::current().temporaryFolder).entryList({"kiv_clipboard_*.png"}), IsEmpty());

    open(toUser(peer));
    setQuickPhrase(true, {{0, "只发给陈远"}});
    host.script("readFreltoClipboardJson", switchingWhileRead(host.desktop().quickPhrasePayload));
    ui.press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(ui.seesMessage("Frelto快捷短语已停止：会话已切换，已停止发送"));
    app.roundTrip();
    EXPECT_THAT(chat.messages(me, toUser(other)), IsEmpty());
    EXPECT_THAT(chat.messages(me, toUser(peer)), IsEmpty());
}

TEST_F(ComposerScreens, AQuickPhraseNeedsAnOpenConversationAndAHostlessPasteTakesText) {
    app.start();
    ui.show(new ChatPage(*app.controller));
    setQuickPhrase(true, {{0, "你好"}});
    ui.press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(ui.seesMessage("请先进入要发送的会话"));
}

/// The page with no host to answer for the clipboard.
using ComposerWithoutHost = ChatScreenTest;

TEST_F(ComposerWithoutHost, PastesTheClipboardsText) {
    app.start();
    open(toUser(peer));
    QGuiApplication::clipboard()->setText("纯文本");
    ui.press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(draft(), "纯文本");
}

} // namespace
} // namespace quorvia::testing
