#include "base/files.h"
#include "features/chat/domain/message/media_info.h"
#include "features/chat/ui/actions/message_opener.h"
#include "features/chat/ui/conversation/chat_page.h"
#include "features/chat/ui/history/history_view.h"
#include "features/chat/ui/media/video_cache.h"
#include "shared/components/image/zoomable_image.h"
#include "standin/script.h"
#include "support/chat_session/chat_device.h"
#include "support/environment.h"
#include "support/printers.h"
#include "support/services/fake_shell.h"
#include "support/standin/test_server.h"
#include "support/ui/ui_driver.h"
#include "support/waiting.h"

#include <QBuffer>
#include <QDir>
#include <QImage>

#include <gmock/gmock.h>

namespace quorvia::testing {
namespace {

using standin::Id;
using standin::Reply;
using standin::toGroup;
using standin::toUser;
using standin::ContentType::Image;
using standin::ContentType::Video;

QByteArray picture(QColor color) {
    QImage image(320, 240, QImage::Format_RGB32);
    image.fill(color);
    QBuffer buffer;
    image.save(&buffer, "png");
    return buffer.data();
}

TEST(VideoCache, NamesFilesByTheWholeAddress) {
    const QString mov = video_cache::fileOf("https://media.example.com/v/a.MOV?x=1");
    const QString other = video_cache::fileOf("https://media.example.com/v/a.mov?x=2");
    EXPECT_TRUE(mov.endsWith(".mov") && other.endsWith(".mov"));
    EXPECT_NE(mov, other);
    EXPECT_TRUE(video_cache::fileOf("https://media.example.com/play?id=7").endsWith(".mp4"));
    EXPECT_TRUE(video_cache::fileOf("https://media.example.com/clip.webm#t=3").endsWith(".webm"));
    const QString partial = video_cache::partialFileOf(mov, 2);
    EXPECT_TRUE(partial.startsWith(mov) && partial.endsWith(".2.download"));
}

TEST(VideoCache, PruneKeepsTheNewestWithinTheLimits) {
    const QString folder = testPath("videos");
    QDir().mkpath(folder);
    const QDateTime start = QDateTime::fromSecsSinceEpoch(1'700'000'000);
    for (int index = 0; index <= video_cache::kMaxFiles; ++index) {
        QFile file(folder + u"/%1.mp4"_s.arg(index));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
        file.setFileTime(start.addSecs(index), QFileDevice::FileModificationTime);
    }
    writeFileAtomically(folder + "/running.mp4.1.download", "x");
    video_cache::prune(folder);
    EXPECT_FALSE(QFile::exists(folder + "/0.mp4"));
    EXPECT_TRUE(QFile::exists(folder + "/1.mp4"));
    EXPECT_TRUE(QFile::exists(folder + "/running.mp4.1.download"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), video_cache::kMaxFiles + 1);
}

TEST(MessageOpener, KnowsWhatWouldRunAProgram) {
    for (const char* name : {"a.exe", "b.JS", "c.lnk.", "d.ps1 ", "e.hta", "f.reg", "g.jar", "h.msi", "i.url"}) {
        EXPECT_TRUE(isLaunchable(name)) << name;
    }
    for (const char* name : {"a.pdf", "exe", "b.docx", "c.exe.txt"}) {
        EXPECT_FALSE(isLaunchable(name)) << name;
    }
}

class MediaScreens : public ::testing::Test {
protected:
    void startAndOpen() {
        app.start();
        app->openChat(app.chatWith(toUser(peer)));
        ui.show(new ChatPage(*app.controller));
        app.roundTrip();
    }

    HistoryView& history() { return *static_cast<HistoryView*>(ui.widget("聊天记录")); }

    /// The path by which the stand-in serves the message's file.
    QString servedPath(Id mid) {
        app.roundTrip();
        for (const KivMessage& message : app->messages()) {
            if (message.mid() == QString::number(mid)) {
                return QUrl(firstMediaInfo(message)->url.value_or(QString())).path();
            }
        }
        return {};
    }

    FakeClock clock;
    TestServer server;
    standin::Chat& chat = server.family<standin::Chat>();
    const Id me = chat.addUser("林晓");
    const Id peer = chat.addFriend(me, "陈远");
    ChatDevice app{server, clock, me};
    UiDriver ui{QSize(830, 720)};
};

TEST_F(MediaScreens, PagesZoomsLoadsOlderImagesAndLocatesOne) {
    const Id oldest = chat.sendFile(peer, toUser(me), Image, "早期.png", picture(Qt::darkCyan));
    chat.sayMany(peer, toUser(me), 120);
    chat.sendFile(peer, toUser(me), Image, "草图.png", picture(Qt::darkBlue));
    chat.sendFile(peer, toUser(me), Image, "定稿.png", picture(Qt::darkGreen));
    startAndOpen();
    ui.waitFor("消息 120");

    ui.click("图片");
    EXPECT_TRUE(ui.sees("1 / 2"));
    ui.press(Qt::Key_Right);
    EXPECT_TRUE(ui.sees("2 / 2"));
    ui.wheel("图片", -3);
    const auto zoomed = [this] {
        for (QWidget* widget : ui.window().findChildren<QWidget*>()) {
            const auto* image = dynamic_cast<const ZoomableImage*>(widget);
            if (image && image->isVisible() && image->scale() > 1) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(zoomed());
    ui.shoot("chat/image_gallery");

    ui.click("全部图片");
    EXPECT_TRUE(ui.sees("全部图片（2）"));
    // The chat under the grid keeps reporting; history is asked for only while it counts as seen.
    clock.advance(1s);
    app.roundTrip();
    waitUntil([&] {
        ui.wheel("全部图片", -3);
        app.roundTrip();
        return ui.has("全部图片（3）");
    });
    ui.shoot("chat/all_images");
    ui.longPress("图片 " + QString::number(oldest));
    waitUntil([&] { return history().visibleKeys().contains(QString::number(oldest)); });
    EXPECT_FALSE(ui.has(containing("全部图片")));
}

TEST_F(MediaScreens, DownloadsAVideoWithACancelAndARetryAndSavesIt) {
    FakeShell shell;
    startAndOpen();
    const QByteArray bytes(256 * 1024, 'v');
    const QString path = servedPath(chat.sendFile(peer, toUser(me), Video, "演示.mp4", bytes));
    ui.waitFor("下载");

    standin::Script& held = server.script(path).holdBody(1024);
    ui.click("下载");
    waitUntil([&] { return held.waiting() == 1; });
    ui.waitFor(containing("取消 "));
    ui.shoot("chat/video_downloading");
    ui.click(containing("取消 "));
    EXPECT_TRUE(ui.sees("下载"));
    waitUntil([] { return QDir(video_cache::folder()).entryList(QDir::Files).isEmpty(); });

    server.script(path).reply(Reply::raw(503));
    ui.click("下载");
    EXPECT_TRUE(ui.sees("服务器连接失败，正在尝试重新连接"));
    ui.click("下载");
    ui.waitFor("播放视频");
    const QStringList cached = QDir(video_cache::folder()).entryList(QDir::Files);
    ASSERT_EQ(cached.size(), 1);
    EXPECT_TRUE(cached.first().endsWith(".mp4"));

    ui.click("播放视频");
    EXPECT_TRUE(ui.sees("当前设备无法直接播放，可使用系统播放器打开"));
    ui.shoot("chat/video_preview");
    ui.click("使用系统播放器打开");
    waitUntil([&] { return !shell.opened.isEmpty(); });
    EXPECT_TRUE(shell.opened.first().startsWith(video_cache::folder()));

    const QString target = testPath("演示副本.mp4");
    ui.files().willChoose({target});
    ui.click("保存到电脑");
    EXPECT_TRUE(ui.seesMessage("视频已保存到电脑"));
    EXPECT_EQ(readFile(target), bytes);
    held.release();
}

TEST_F(MediaScreens, AnEmptyVideoIsNoVideo) {
    startAndOpen();
    const QString path = servedPath(chat.sendFile(peer, toUser(me), Video, "空.mp4", "x"));
    server.script(path).reply(Reply::raw(200, {}, "video/mp4"));
    ui.click("下载");
    EXPECT_TRUE(ui.sees("视频下载失败"));
    EXPECT_TRUE(QDir(video_cache::folder()).entryList(QDir::Files).isEmpty());
}

TEST_F(MediaScreens, CardsLeadToAFriendAStrangerAndAGroup) {
    const Id friendId = chat.addFriend(me, "苏晴");
    const Id stranger = chat.addUser("王磊");
    standin::chat::Group& group = chat.addGroup(peer, {}, "设计评审");
    chat.sendCard(peer, toUser(me), toUser(stranger));
    chat.sendCard(peer, toUser(me), toGroup(group.id));
    chat.sendCard(peer, toUser(me), toUser(friendId));
    startAndOpen();
    ui.waitFor("苏晴");

    ui.click("王磊");
    ui.click("发送好友申请");
    EXPECT_TRUE(ui.seesMessage("好友申请已发送"));

    ui.click("设计评审");
    EXPECT_EQ(ui.textOf("入群申请说明"), "我是林晓");
    ui.shoot("chat/join_from_card");
    ui.click("申请加入");
    EXPECT_TRUE(ui.seesMessage("入群请求已提交，开启审核的群需管理员通过"));

    ui.click("苏晴");
    waitUntil([&] { return app->activeChat() && app->activeChat()->name() == "苏晴"; });
    EXPECT_TRUE(ui.sees("苏晴"));
}

TEST_F(MediaScreens, OpensAPictureFileInPlaceAndPlaysAVoiceNote) {
    FakeShell shell;
    chat.sendFile(peer, toUser(me), standin::ContentType::File, "截图.PNG", picture(Qt::darkRed));
    chat.sendFile(peer, toUser(me), standin::ContentType(ContentType::kVoice), "留言.m4a", "voice");
    startAndOpen();
    ui.click("截图.PNG");
    EXPECT_TRUE(ui.sees("截图.PNG"));
    EXPECT_TRUE(shell.opened.isEmpty());
    ui.shoot("chat/file_image_preview");
    ui.back();
    ui.click("播放语音");
    waitUntil([&] { return !shell.opened.isEmpty(); });
    EXPECT_TRUE(shell.opened.first().endsWith(".m4a"));
}

} // namespace
} // namespace quorvia::testing
