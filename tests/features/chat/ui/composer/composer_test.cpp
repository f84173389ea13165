#include "base/files.h"
#include "core/config/build_settings.h"
#include "core/platform/host_channel.h"
#include "features/chat/ui/conversation/chat_page.h"
#include "features/chat/ui/conversation/group_notice_ticker.h"
#include "shared/components/kit/controls/text_editor.h"
#include "standin/chat/media/samples.h"
#include "support/chat_screen/chat_screen_fixture.h"
#include "support/chat_session/chat_device.h"
#include "support/environment.h"
#include "support/host/fake_host.h"
#include "support/printers.h"
#include "support/services/recorded_log.h"
#include "support/standin/test_server.h"
#include "support/ui/ui_driver.h"
#include "support/waiting.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>

#include <gmock/gmock.h>

namespace quorvia::testing {
namespace {

using standin::ContentType;
using standin::Id;
using standin::toGroup;
using standin::toUser;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;

class ComposerScreens : public ChatScreenTest {
protected:
    ui::TextEditor& field() { return *ui.window().findChild<ui::TextEditor*>(); }

    /// What the server holds of the conversation, by kind.
    QList<standin::chat::Message> sent(standin::chat::Target target, ContentType type) {
        QList<standin::chat::Message> found;
        for (const standin::chat::Message& message : chat.messages(me, target)) {
            if (message.type == type && message.sender == me) {
                found.append(message);
            }
        }
        return found;
    }

    QStringList sentTexts(standin::chat::Target target) {
        QStringList texts;
        for (const standin::chat::Message& message : sent(target, ContentType::Text)) {
            texts.append(message.content);
        }
        return texts;
    }

    void setQuickPhrase(bool send, const QList<std::pair<int, QString>>& items) {
        QJsonArray data;
        for (const auto& [type, value] : items) {
            data.append(QJsonObject{{"type", type}, {"value", value}});
        }
        host.desktop().quickPhrasePayload = QJsonDocument(QJsonObject{{"send", send}, {"data", data}}).toJson();
    }

    void pressRepeated(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers, {}, true);
        QApplication::sendEvent(&field(), &event);
        ui.settle();
    }

    FakeHost host;
    HostConnection connection{host};
};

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

TEST_F(ComposerScreens, SendsPickedImagesAVideoAndACard) {
    using namespace standin::chat;
    const Id other = chat.addFriend(me, "苏晴");
    startAndOpen(toUser(peer));
    QStringList images;
    for (int number = 1; number <= 12; ++number) {
        images.append(newFile(u"图%1.png"_s.arg(number), samples::sticker(number)));
    }
    ui.files().willChoose(images);
    ui.click("发送图片");
    waitUntil([&] { return sent(toUser(peer), ContentType::Image).size() == 9; });

    ui.files().willChoose({newFile("演示.avi", samples::video(1, 1))});
    standin::Script& upload = server.script("/chat/initUpload.tio_x").holdRequest();
    ui.click("发送视频");
    waitUntil([&] { return upload.waiting() == 1; });
    ui.click("发送视频");
    EXPECT_TRUE(ui.seesMessage("视频正在处理中，请稍候"));
    upload.release();
    waitUntil([&] { return sent(toUser(peer), ContentType::Video).size() == 1; });

    ui.click("发送视频"); // cancelled: nothing is said
    ui.click("发送好友名片");
    ui.waitFor("苏晴");
    ui.shoot("chat/card_picker");
    ui.type("王");
    EXPECT_TRUE(ui.sees("没有匹配的名片"));
    ui.press(Qt::Key_Backspace);
    ui.click("苏晴");
    EXPECT_TRUE(ui.seesMessage("名片已发送"));
    waitUntil([&] { return sent(toUser(peer), ContentType::Card).size() == 1; });
    EXPECT_EQ(sent(toUser(other), ContentType::Image).size(), 0);
}

TEST_F(ComposerScreens, OnlyACancelledImageChooserRepeatsTheLastFailure) {
    using namespace standin::chat;
    startAndOpen(toUser(peer));
    chat.uploads.sizeLimit = 16;
    ui.files().willChoose({newFile("大图.png", samples::chart(6))});
    ui.click("发送图片");
    ui.waitFor("发送失败，点击重试");
    ASSERT_TRUE(app->error());
    const QString failure = *app->error();
    EXPECT_TRUE(ui.seesMessage(failure));

    ui.click("发送文件");
    ui.click("发送视频");
    EXPECT_EQ(ui.message(), "");
    ui.click("发送图片");
    EXPECT_TRUE(ui.seesMessage(failure));
}

TEST_F(ComposerScreens, APickedFileIsNamedAfterItsLastSeparatorOfEitherKind) {
    startAndOpen(toUser(peer));
    const QString path = newFile("季度\\报告.txt");
    ui.files().willChoose({path});
    ui.click("发送文件");
    waitUntil([&] { return sent(toUser(peer), ContentType::File).size() == 1; });
    const QJsonObject file =
        QJsonDocument::fromJson(sent(toUser(peer), ContentType::File).front().content.toUtf8()).object();
    EXPECT_EQ(file.value("filename").toString(), "报告.txt");
}

TEST_F(ComposerScreens, TheOpenPanelTurnsToStickersAtOnceAndReadsTheAccountAgain) {
    startAndOpen(toUser(peer));
    const auto accountReads = [&] {
        return std::ranges::count_if(
            server.requests(), [](const standin::Request& request) { return request.path.contains("collectList"); });
    };
    ui.click("表情");
    ui.waitFor("基础表情");
    const auto before = accountReads();
    standin::Script& slow =
        server.script("*")
            .when([](const standin::Request& request) { return request.path.contains("collectList"); })
            .holdRequest();
    ui.click("GIF / 动图");
    EXPECT_TRUE(ui.sees("还没有保存动图"));
    waitUntil([&] { return slow.waiting() == 1; });
    slow.release();
    waitUntil([&] { return accountReads() > before; });
    ui.click("GIF / 动图");
    EXPECT_TRUE(ui.seesNo("我的动图"));
}

TEST_F(ComposerScreens, ChoosesEmojiAndSavesSendsAndRemovesASticker) {
    using namespace standin::chat;
    startAndOpen(toUser(peer));
    ui.type("好");
    ui.click("表情");
    ui.waitFor("基础表情");
    ui.click("[微笑]");
    ui.click("[点赞]");
    EXPECT_EQ(draft(), "好🙂👍");
    EXPECT_TRUE(ui.has("基础表情"));
    ui.shoot("chat/emoji_panel");
    ui.press(Qt::Key_Escape);
    EXPECT_TRUE(ui.seesNo("基础表情"));
    EXPECT_TRUE(app->activeChat());

    ui.click("GIF / 动图");
    EXPECT_TRUE(ui.sees("还没有保存动图"));
    ui.click("加载云端表情");
    EXPECT_TRUE(ui.seesMessage("云端表情已是最新"));
    ui.click("从相册添加"); // cancelled
    ui.files().willChoose({newFile("笑脸.png", samples::sticker(3))});
    ui.click("从相册添加");
    EXPECT_TRUE(ui.seesMessage("已保存到账号表情"));
    ASSERT_EQ(app->stickers().size(), 1);
    const QString tile = QFileInfo(app->stickers().front().filePath).fileName();
    ui.waitFor(tile);
    ui.shoot("chat/sticker_panel");
    ui.click(tile);
    waitUntil([&] { return sent(toUser(peer), ContentType::Image).size() == 1; });
    EXPECT_TRUE(ui.seesNo("我的动图"));
    EXPECT_EQ(draft(), "好🙂👍");

    // A sticker whose file went missing can still be removed.
    QFile::remove(app->stickers().front().filePath);
    ui.click("GIF / 动图");
    ui.longPress(tile);
    ui.click("删除");
    EXPECT_TRUE(ui.seesMessage("已从账号表情删除"));
    EXPECT_TRUE(ui.sees("还没有保存动图"));
    ui.click("返回基础表情");
    EXPECT_TRUE(ui.sees("基础表情"));
    ui.click("表情"); // the page had asked for stickers, so this one asks for emoji, and the panel stays
    EXPECT_TRUE(ui.sees("[微笑]"));
    ui.click("表情");
    EXPECT_TRUE(ui.seesNo("基础表情"));
}

TEST_F(ComposerScreens, TheGroupsStickerCooldownHoldsBackTheNextSticker) {
    standin::chat::Group& group = chat.addGroup(peer, {me});
    group.stickerIntervalMs = 30'000;
    startAndOpen(toGroup(group.id));
    ui.click("GIF / 动图");
    ui.files().willChoose({newFile("笑脸.png", standin::chat::samples::sticker(5))});
    ui.click("从相册添加");
    EXPECT_TRUE(ui.seesMessage("已保存到账号表情"));
    const QString tile = QFileInfo(app->stickers().front().filePath).fileName();
    ui.click(tile);
    waitUntil([&] { return sent(toGroup(group.id), ContentType::Image).size() == 1; });
    ui.click("GIF / 动图");
    EXPECT_TRUE(ui.sees(containing("秒后可发表情")));
    ui.click(tile);
    EXPECT_TRUE(ui.seesMessage(containing("自定义表情发送过快")));
    EXPECT_TRUE(ui.has("我的动图"));
    app.roundTrip();
    EXPECT_EQ(sent(toGroup(group.id), ContentType::Image).size(), 1);
}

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

TEST(ComposerWithoutHost, PastesTheClipboardsText) {
    FakeClock clock;
    TestServer server;
    standin::Chat& chat = server.family<standin::Chat>();
    const Id me = chat.addUser("林晓");
    const Id peer = chat.addFriend(me, "陈远");
    ChatDevice app{server, clock, me};
    UiDriver ui{QSize(830, 720)};
    app.start();
    app->openChat(app.chatWith(toUser(peer)));
    ui.show(new ChatPage(*app.controller));
    QGuiApplication::clipboard()->setText("纯文本");
    ui.press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(ui.window().findChild<ui::TextEditor*>()->text(), "纯文本");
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
