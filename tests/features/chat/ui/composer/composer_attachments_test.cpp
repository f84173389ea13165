#include "composer_fixture.h"

#include <QDir>
#include <QFileInfo>

namespace quorvia::testing {
namespace {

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

TEST_F(ComposerScreens, TheEmojiPanelLeavesTheKeysInTheFieldAndClosesOnEscapeOrAClickOutside) {
    chat.say(peer, toUser(me), "今晚聚餐");
    startAndOpen(toUser(peer));
    ui.type("好");
    ui.press(Qt::Key_Home);
    ui.click("表情");
    ui.waitFor("基础表情");
    ui.click("[微笑]");
    ui.type("的");
    ui.shoot("chat/emoji_then_typing");
    EXPECT_EQ(draft(), "🙂的好") << "at the caret, and the next keys type on";
    EXPECT_TRUE(ui.hasFocus("输入消息"));
    ui.press(Qt::Key_Escape);
    EXPECT_TRUE(ui.seesNo("基础表情"));
    EXPECT_TRUE(ui.hasFocus("输入消息"));
    EXPECT_TRUE(app->activeChat());

    ui.click("表情");
    ui.waitFor("基础表情");
    ui.click("今晚聚餐");
    EXPECT_TRUE(ui.seesNo("基础表情"));
    ui.type("!");
    EXPECT_EQ(draft(), "🙂的!好");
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

} // namespace
} // namespace quorvia::testing
