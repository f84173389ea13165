/*
 * Exercises media in a chat from end to end: call records, the image viewer and its grid, video
 * download, upload and preview, contact cards and voice notes. Most tests post messages on the
 * test server, open the chat with startAndOpen, act through the UI driver and check the screen,
 * the server or the files on disk. Downloads are held at the server so that a test can look at,
 * cancel or outlive a transfer in progress, and a manual clock drives the animations. A few tests
 * at the start call the cache and file name rules directly.
 */
#include "base/files.h"
#include "core/network/api_errors.h"
#include "core/platform/host_channel.h"
#include "core/storage/session_store.h"
#include "features/chat/domain/message/media_info.h"
#include "features/chat/ui/actions/message_opener.h"
#include "features/chat/ui/conversation/chat_page.h"
#include "features/chat/ui/history/history_view.h"
#include "features/chat/ui/media/video_cache.h"
#include "features/chat/ui/media/video_preview_page.h"
#include "shared/components/image/zoomable_image.h"
#include "shared/components/kit/layout/scroller.h"
#include "standin/chat/media/samples.h"
#include "standin/chat/rules/call_exchange.h"
#include "standin/script.h"
#include "support/chat/fake_rtc_engine.h"
#include "support/chat_session/chat_device.h"
#include "support/environment.h"
#include "support/host/fake_host.h"
#include "support/navigation/friend_application_opener.h"
#include "support/printers.h"
#include "support/services/fake_shell.h"
#include "support/standin/test_server.h"
#include "support/ui/ui_driver.h"
#include "support/waiting.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPointer>

#include <fcntl.h>
#include <gmock/gmock.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>

namespace quorvia::testing {
namespace {

using standin::Id;
using standin::Reply;
using standin::toGroup;
using standin::toUser;
using standin::ContentType::Image;
using standin::ContentType::Video;

// Gives the PNG bytes of a 320 by 240 image in one colour. QImage::save opens the closed buffer by
// itself. Different colours give different bytes, which lets a test tell one picture from another.
QByteArray picture(QColor color) {
    QImage image(320, 240, QImage::Format_RGB32);
    image.fill(color);
    QBuffer buffer;
    image.save(&buffer, "png");
    return buffer.data();
}

// The name depends on the whole address, so two links that differ in their query get two files.
// The extension comes from the path alone, in lower case and without query or fragment, and falls
// back to .mp4 where the path has none. A partial file adds its profile number and .download to
// the final name.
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
    // The bound is inclusive, which makes one file more than the limit, stamped a second apart
    // with 0.mp4 as the oldest.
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
    // The partial download neither counts towards the limit nor gets deleted, hence the one file
    // on top of kMaxFiles.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), video_cache::kMaxFiles + 1);
}

// The last extension decides, whatever its case, and dots or spaces after it are ignored, as
// Windows drops them from the end of a name. So "c.lnk." counts as a shortcut, while "c.exe.txt"
// is text and "exe" has no extension at all.
TEST(MessageOpener, KnowsWhatWouldRunAProgram) {
    for (const char* name : {"a.exe", "b.JS", "c.lnk.", "d.ps1 ", "e.hta", "f.reg", "g.jar", "h.msi", "i.url"}) {
        EXPECT_TRUE(isLaunchable(name)) << name;
    }
    for (const char* name : {"a.pdf", "exe", "b.docx", "c.exe.txt"}) {
        EXPECT_FALSE(isLaunchable(name)) << name;
    }
}

/// A file that takes a page at a time, as fast as the test reads it: a large write into it stays on its
/// worker until the test drains the pipe.
class SlowFile {
public:
    // The pipe must be in place before the code under test opens the path, which then writes into
    // the pipe instead of creating an ordinary file.
    explicit SlowFile(QString path) : _path(std::move(path)) {
        QDir().mkpath(QFileInfo(_path).path());
        EXPECT_EQ(mkfifo(QFile::encodeName(_path).constData(), 0600), 0) << _path.toStdString();
        // Open before the writer, which would otherwise wait for a reader in its open.
        _reader = ::open(QFile::encodeName(_path).constData(), O_RDONLY | O_NONBLOCK);
        EXPECT_GE(_reader, 0);
        // The kernel may round the requested size up, so the value it answers is kept rather than
        // 4096.
        _capacity = fcntl(_reader, F_SETPIPE_SZ, 4096);
        EXPECT_GT(_capacity, 0);
    }
    SlowFile(const SlowFile&) = delete;
    SlowFile& operator=(const SlowFile&) = delete;
    ~SlowFile() {
        // A writer still waiting would keep its worker, and the process, from ending.
        try {
            // A destructor must not let an exception out, since that would end the process, so a
            // failed wait is turned into a test failure here.
            drain();
        } catch (const std::exception& failure) {
            ADD_FAILURE() << failure.what();
        }
        ::close(_reader);
        QFile::remove(_path);
    }

    /// Whether the pipe holds all it can, so that a writer with more is waiting.
    [[nodiscard]] bool isFull() const {
        int queued = 0;
        return ioctl(_reader, FIONREAD, &queued) == 0 && queued >= _capacity;
    }

    [[nodiscard]] int capacity() const { return _capacity; }

    /// Reads until the writer closes, and answers how much came.
    qint64 drain() {
        // The reader does not block: with a writer connected but nothing queued, read gives -1 and
        // the loop tries again. Zero means that no writer holds the pipe open, which is also the
        // answer if none ever came.
        waitUntil([this] {
            std::array<char, 65536> buffer{};
            const ssize_t count = ::read(_reader, buffer.data(), buffer.size());
            if (count > 0) {
                _read += count;
            }
            return count == 0;
        });
        // Resets the total, so the second drain, in the destructor, starts counting from zero.
        return std::exchange(_read, 0);
    }

private:
    QString _path;
    int _reader = -1;
    int _capacity = 0;
    qint64 _read = 0;
};

// The members are built in the order they are declared, and later ones use earlier ones: the chat
// comes from the server, the users from the chat, and the device needs server, clock and me. Keep
// that order when adding to them.
class MediaScreens : public ::testing::Test {
protected:
    ChatPage* startAndOpen() {
        app.start();
        app->openChat(app.chatWith(toUser(peer)));
        auto* page = ui.show(new ChatPage(*app.controller));
        app.roundTrip();
        return page;
    }

    HistoryView& history() { return *static_cast<HistoryView*>(ui.widget("聊天记录")); }

    /// The path by which the stand-in serves the message's file.
    QString servedPath(Id mid) {
        // The round trip lets a message just sent reach the client before it is looked up. The
        // answer is the path alone, the form in which server.script takes it, or an empty string
        // if no message has this id. The message must carry media, since its info is dereferenced
        // without a check.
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
    std::shared_ptr<FakeRtcEngine> engine = std::make_shared<FakeRtcEngine>();
    // The factory hands out the one fake engine of the fixture, so no real audio or video engine
    // is started.
    ChatDevice app{server, clock, me,
                   [this](ChatController::Setup& setup) { setup.createRtcEngine = [fake = engine] { return fake; }; }};
    UiDriver ui{QSize(830, 720)};
};

TEST_F(MediaScreens, ACallRecordCallsAgain) {
    // The host is declared before the connection that refers to it, so it is also destroyed after
    // it.
    FakeHost host;
    HostConnection connection{host};
    chat.messenger.post(peer, toUser(me),
                        standin::chat::callRecord(standin::chat::CallType::Video, standin::chat::Hangup::Normal, 65));
    startAndOpen();
    ui.click("再次呼叫");
    waitUntil([&] { return app->callState().mode != KivCallMode::idle; });
    EXPECT_EQ(app->callState().type, KivCallType::video);
    EXPECT_EQ(app->callState().peerUid, QString::number(peer));
    await(app->endCurrentCall());
}

TEST_F(MediaScreens, ACallRecordAsksForTheDevicesBeforeItCalls) {
    FakeHost host;
    HostConnection connection{host};
    // With the camera refused, the click leads to the permission prompt and then to a hint to
    // press again; no call starts by itself, so the mode stays idle.
    host.desktop().cameraAllowed = false;
    chat.messenger.post(peer, toUser(me),
                        standin::chat::callRecord(standin::chat::CallType::Video, standin::chat::Hangup::Normal, 65));
    startAndOpen();
    ui.click("再次呼叫");
    ui.click("去开启权限");
    EXPECT_TRUE(ui.seesMessage("请在系统设置开启权限，返回后重新点击通话按钮"));
    EXPECT_EQ(app->callState().mode, KivCallMode::idle);
}

// The record shows its button in a group as well, and the refusal comes only after the click, as a
// message and without any change of call state.
TEST_F(MediaScreens, ACallRecordInAGroupIsRefusedByTheController) {
    FakeHost host;
    HostConnection connection{host};
    const Id group = chat.addGroup(peer, {me}).id;
    chat.messenger.post(peer, toGroup(group),
                        standin::chat::callRecord(standin::chat::CallType::Audio, standin::chat::Hangup::Normal, 5));
    app.start();
    app->openChat(app.chatWith(toGroup(group)));
    ui.show(new ChatPage(*app.controller));
    ui.click("再次呼叫");
    EXPECT_TRUE(ui.sees("群聊暂不支持直接拨打语音/视频"));
    EXPECT_EQ(app->callState().mode, KivCallMode::idle);
}

TEST_F(MediaScreens, PagesZoomsLoadsOlderImagesAndLocatesOne) {
    const Id oldest = chat.sendFile(peer, toUser(me), Image, "早期.png", picture(Qt::darkCyan));
    // The 120 texts push the oldest image out of the history loaded at first, so the viewer starts
    // with two images, and the third arrives only when older pages are fetched.
    chat.sayMany(peer, toUser(me), 120);
    chat.sendFile(peer, toUser(me), Image, "草图.png", picture(Qt::darkBlue));
    const QByteArray finalDraft = picture(Qt::darkGreen);
    chat.sendFile(peer, toUser(me), Image, "定稿.png", finalDraft);
    startAndOpen();
    ui.waitFor("消息 120");

    ui.click("图片");
    EXPECT_TRUE(ui.sees("1 / 2"));
    ui.press(Qt::Key_Right);
    EXPECT_TRUE(ui.sees("2 / 2"));
    clock.advance(220ms);
    // Searches anew at each call, because turning a page can change which image widget is visible.
    const auto shown = [this]() -> const ZoomableImage* {
        for (QWidget* widget : ui.window().findChildren<QWidget*>()) {
            const auto* image = dynamic_cast<const ZoomableImage*>(widget);
            if (image && image->isVisible()) {
                return image;
            }
        }
        return nullptr;
    };
    ui.click("缩略图 1");
    EXPECT_TRUE(ui.sees("1 / 2"));
    ASSERT_TRUE(shown() && shown()->isSliding());
    // A turn takes 220 ms. Stopping after 60 catches both images on the way for the screenshot,
    // and the other 160 complete the slide.
    clock.advance(60ms);
    ui.shoot("chat/image_gallery_turning");
    clock.advance(160ms);
    waitUntil([&] { return !shown()->isSliding(); });
    // A drag to the left turns forward and one to the right turns back, and 10 pixels of vertical
    // drift on the way do not spoil the gesture.
    ui.drag("图片", {-200, 0});
    EXPECT_TRUE(ui.sees("2 / 2"));
    ui.drag("图片", {200, 10});
    EXPECT_TRUE(ui.sees("1 / 2"));
    ui.click("下一张");
    EXPECT_TRUE(ui.sees("2 / 2"));
    // Lets the slide end before the wheel enlarges the image.
    clock.advance(220ms);
    ui.wheel("图片", -3);
    EXPECT_GT(shown()->scale(), 1);
    // An enlarged image moves under the drag and stays on its page.
    ui.drag("图片", {200, 0});
    EXPECT_TRUE(ui.sees("2 / 2"));
    ui.shoot("chat/image_gallery");
    const QString saved = testPath("定稿副本.png");
    ui.files().willChoose({saved});
    ui.click("保存到相册");
    EXPECT_TRUE(ui.seesMessage("图片已保存"));
    // The saved file has the very bytes that were sent, so the picture is not encoded again on the
    // way.
    EXPECT_EQ(readFile(saved), finalDraft);

    ui.click("全部图片");
    EXPECT_TRUE(ui.sees("全部图片（2）"));
    // The chat under the grid keeps reporting; history is asked for only while it counts as seen.
    clock.advance(1s);
    app.roundTrip();
    // One turn of the wheel may not fetch enough history to get past the texts, so scrolling and
    // round trips repeat until the grid counts three.
    waitUntil([&] {
        ui.wheel("全部图片", -3);
        app.roundTrip();
        return ui.has("全部图片（3）");
    });
    ui.shoot("chat/all_images");
    // The viewer still shows the image it showed, now one place further on.
    ui.press(Qt::Key_Escape);
    EXPECT_TRUE(ui.sees("3 / 3"));
    ui.click("全部图片");
    ui.longPress("图片 " + QString::number(oldest));
    // The long press leaves the grid and scrolls the history to the message. The clock has to move
    // in small steps for that scrolling to advance.
    waitUntil([&] {
        clock.advance(50ms);
        return history().visibleKeys().contains(QString::number(oldest));
    });
    EXPECT_FALSE(ui.has(containing("全部图片")));
}

TEST_F(MediaScreens, TheStripFollowsTheImageOnShowWhenOlderImagesArrive) {
    chat.sendFile(peer, toUser(me), Image, "最早.png", picture(Qt::darkCyan));
    chat.sayMany(peer, toUser(me), 120);
    for (int index = 0; index < 14; ++index) {
        chat.sendFile(peer, toUser(me), Image, u"图%1.png"_s.arg(index),
                      picture(QColor::fromHsv(index * 25, 200, 160)));
    }
    startAndOpen();
    ui.click("图片");
    // Fourteen presses are one more than 14 images can need; the surplus press at the last image
    // changes nothing.
    for (int turn = 0; turn < 14; ++turn) {
        ui.press(Qt::Key_Right);
    }
    EXPECT_TRUE(ui.sees("14 / 14"));
    clock.advance(1s);
    const ui::Scroller* strip = nullptr;
    for (const ui::Scroller* scroller : ui.window().findChildren<ui::Scroller*>()) {
        if (scroller->accessibleName() == "历史图片资料" && scroller->isVisible()) {
            strip = scroller;
        }
    }
    // Without a strip longer than its viewport, both offsets would be zero and the comparisons
    // below would prove nothing.
    ASSERT_TRUE(strip && strip->maxOffset() > 0);
    EXPECT_EQ(strip->offset(), strip->maxOffset());

    ui.click("全部图片");
    clock.advance(1s);
    app.roundTrip();
    waitUntil([&] {
        ui.wheel("全部图片", -3);
        app.roundTrip();
        return ui.has("全部图片（15）");
    });
    ui.press(Qt::Key_Escape);
    EXPECT_TRUE(ui.sees("15 / 15"));
    clock.advance(1s);
    // The older image was put in front, which made the strip longer. Staying at the new end means
    // that the strip moved along with the image on show, now the fifteenth.
    EXPECT_EQ(strip->offset(), strip->maxOffset());
}

TEST_F(MediaScreens, DownloadsAVideoWithACancelAndARetryAndSavesIt) {
    FakeShell shell;
    startAndOpen();
    const QByteArray bytes(256 * 1024, 'v');
    const QString path = servedPath(chat.sendFile(peer, toUser(me), Video, "演示.mp4", bytes));
    ui.waitFor("下载");

    // The held body keeps the transfer unfinished, which gives time to see the partial file and
    // the cancel button.
    standin::Script& held = server.script(path).holdBody(1024);
    ui.click("下载");
    waitUntil([&] { return held.waiting() == 1; });
    ui.waitFor(containing("取消 "));
    // Windows of other profiles share the folder, so the partial file is this profile's own.
    waitUntil([] { return !QDir(video_cache::folder()).entryList(QDir::Files).isEmpty(); });
    const QStringList partial = QDir(video_cache::folder()).entryList(QDir::Files);
    ASSERT_EQ(partial.size(), 1);
    EXPECT_TRUE(partial.first().endsWith(u".%1.download"_s.arg(SessionStore::profile())))
        << partial.first().toStdString();
    ui.shoot("chat/video_downloading");
    ui.click(containing("取消 "));
    EXPECT_TRUE(ui.sees("下载"));
    // Cancelling also deletes the partial file, so the later attempts start from an empty folder.
    waitUntil([] { return QDir(video_cache::folder()).entryList(QDir::Files).isEmpty(); });

    // The reply holds for one request, so the first click fails with 503 and the second gets the
    // real video.
    server.script(path).reply(Reply::raw(503));
    ui.click("下载");
    EXPECT_TRUE(ui.sees("服务器连接失败，正在尝试重新连接"));
    ui.click("下载");
    ui.waitFor("播放视频");
    // One file is left, under its final name, which shows that the partial file did not stay
    // behind beside it.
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

// The transfer belongs to the message and not to the row that shows it. Thirty newer texts scroll
// the row away and the partial file stays; deleting the message removes it.
TEST_F(MediaScreens, ADownloadEndsWithItsMessageNotWithScrolling) {
    startAndOpen();
    const Id mid = chat.sendFile(peer, toUser(me), Video, "发布会.mp4", QByteArray(128 * 1024, 'p'));
    const QString path = servedPath(mid);
    standin::Script& held = server.script(path).holdBody(1024);
    ui.click("下载");
    waitUntil([&] { return held.waiting() == 1; });
    const auto partials = [] { return QDir(video_cache::folder()).entryList({"*.download"}, QDir::Files); };
    waitUntil([&] { return partials().size() == 1; });
    chat.sayMany(peer, toUser(me), 30);
    ui.waitFor("消息 30");
    EXPECT_EQ(partials().size(), 1);

    // The video was sent before the texts, so it is the first message in the list.
    await(app->deleteMessages({app->messages().first()}));
    waitUntil([&] { return partials().isEmpty(); });
    held.release();
}

TEST_F(MediaScreens, AChatClosedWhileAChunkIsWrittenHearsNothingOfIt) {
    ChatPage* page = startAndOpen();
    const QString path = servedPath(chat.sendFile(peer, toUser(me), Video, "汇报.mp4", QByteArray(512 * 1024, 'h')));
    // The name is worked out just as the download does it, from the resolved address and the
    // profile, so that the writer opens this pipe. 512 KiB cannot fit into it, and the write stays
    // blocked on its worker.
    SlowFile partial(
        video_cache::partialFileOf(video_cache::fileOf(app->resourceUrl(path).value()), SessionStore::profile()));
    // The request is held until it is known to have arrived, then let go to fill the pipe.
    standin::Script& held = server.script(path).hold();
    ui.click("下载");
    waitUntil([&] { return held.waiting() == 1; });
    held.release();
    waitUntil([&] { return partial.isFull(); });
    // A chunk is being written when its chat goes.
    const QPointer<QWidget> closing = page;
    ui.navigator().replaceAll(new ui::Page);
    // The pointer turns null once the page is destroyed, so the drain below lets the blocked write
    // go on only after its chat is gone.
    waitUntil([&] { return closing.isNull(); });
    // More than one pipeful shows that the writer was indeed still waiting with further data when
    // the page went.
    EXPECT_GT(partial.drain(), partial.capacity());
}

// A successful status with an empty body is treated as a failed download, and nothing is kept in
// the cache. The message is sent with one byte, and the script then answers its path with none.
TEST_F(MediaScreens, AnEmptyVideoIsNoVideo) {
    startAndOpen();
    const QString path = servedPath(chat.sendFile(peer, toUser(me), Video, "空.mp4", "x"));
    server.script(path).reply(Reply::raw(200, {}, "video/mp4"));
    ui.click("下载");
    EXPECT_TRUE(ui.sees("视频下载失败"));
    EXPECT_TRUE(QDir(video_cache::folder()).entryList(QDir::Files).isEmpty());
}

// One kind of card after another is clicked, and the friend's comes last because it changes the
// active chat. A stranger's card sends a friend application, a group that me is not in asks for a
// joining note, and a card without an id is refused.
TEST_F(MediaScreens, CardsLeadToAFriendAStrangerAndAGroup) {
    FriendApplicationOpener opener;
    const Id friendId = chat.addFriend(me, "苏晴");
    const Id stranger = chat.addUser("王磊");
    standin::chat::Group& group = chat.addGroup(peer, {}, "设计评审");
    chat.sendCard(peer, toUser(me), toUser(stranger));
    chat.sendCard(peer, toUser(me), toGroup(group.id));
    chat.sendCard(peer, toUser(me), toUser(friendId));
    chat.messenger.post(peer, toUser(me), {.type = standin::ContentType::Card, .content = R"({"cardtype":1})"});
    startAndOpen();
    ui.waitFor("苏晴");
    ui.click(R"({"cardtype":1})");
    EXPECT_TRUE(ui.seesMessage("名片信息不完整"));

    ui.click("王磊");
    EXPECT_TRUE(ui.seesMessage("好友申请已发送"));
    ASSERT_EQ(opener.asked.size(), 1);
    EXPECT_EQ(opener.asked[0].name, "王磊");
    ASSERT_EQ(chat.state.friendRequests.size(), 1);
    EXPECT_EQ(chat.state.friendRequests.begin()->second.to, stranger);
    EXPECT_EQ(chat.state.friendRequests.begin()->second.greeting, "你好，我是林晓");

    ui.click("设计评审");
    EXPECT_EQ(ui.textOf("入群申请说明"), "我是林晓");
    ui.shoot("chat/join_from_card");
    ui.fill("入群申请说明", "  ");
    ui.click("申请加入");
    EXPECT_TRUE(ui.seesMessage("入群请求已提交，开启审核的群需管理员通过"));
    const standin::Request join = server.lastRequest("/group/applyJoinGroup.tio_x");
    // The note of two spaces reaches the server as an empty string, so it is trimmed and blank
    // text does not stop the application.
    EXPECT_EQ(join.parameter("applymsg"), "");
    EXPECT_EQ(join.parameter("applyType"), "3");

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
    ui.waitFor("返回");
    // These are the only texts on show, so the preview has replaced the chat. The upper case .PNG
    // is still taken for an image and opened in place, while the voice note goes to the system.
    EXPECT_THAT(ui.texts(), ::testing::ElementsAre("返回", "截图.PNG", "图片"));
    EXPECT_TRUE(shell.opened.isEmpty());
    ui.shoot("chat/file_image_preview");
    ui.press(Qt::Key_Escape);
    EXPECT_TRUE(ui.seesNo("返回"));
    ui.click("播放语音");
    waitUntil([&] { return !shell.opened.isEmpty(); });
    EXPECT_TRUE(shell.opened.first().endsWith(".m4a"));
}

TEST_F(MediaScreens, AFriendsCardOpensTheirChatOnAFreshProfile) {
    FriendApplicationOpener opener;
    const Id friendId = chat.addFriend(me, "苏晴");
    chat.sendCard(peer, toUser(me), toUser(friendId));
    startAndOpen();
    // Makes sure that the contact list has not been loaded. The friend must then be recognised in
    // some other way, or the click would send an application as for a stranger.
    ASSERT_TRUE(app->contacts().isEmpty());
    ui.click("苏晴");
    waitUntil([&] { return app->activeChat() && app->activeChat()->name() == "苏晴"; });
    EXPECT_TRUE(opener.asked.isEmpty());
}

// Turns a failed task into the text a user would see. Success gives an empty string, so comparing
// with a message also fails if the download unexpectedly works.
QString failureOf(const Task<QString>& task) {
    try {
        await(task);
    } catch (const std::exception& failure) {
        return userFacingNetworkError(failure);
    }
    return {};
}

TEST_F(MediaScreens, CallersOfOneVideoShareOneTransfer) {
    startAndOpen();
    const QString path = servedPath(chat.sendFile(peer, toUser(me), Video, "周会.mp4", QByteArray(64 * 1024, 'w')));
    const QString url = app->resourceUrl(path).value();
    standin::Script& held = server.script(path).holdBody(1024);
    QList<double> shares;
    const Task<QString> first = video_cache::download(url, [&](double share) { shares.append(share); });
    // The blanks around the address are trimmed, so this joins the transfer already begun. Both
    // callers get the same file and the server counts one hit.
    const Task<QString> second = video_cache::download(" " + url + " ");
    waitUntil([&] { return held.waiting() == 1; });
    held.release();
    EXPECT_EQ(await(first), await(second));
    EXPECT_EQ(held.hits(), 1);
    ASSERT_FALSE(shares.isEmpty());
    EXPECT_EQ(shares.last(), 1);

    server.script(path).reply(Reply::raw(404));
    // The changed query gives a new cache name, so the finished file is not reused, while the path
    // stays the same and the scripted 404 still applies.
    EXPECT_EQ(failureOf(video_cache::download(url + "?v=2")), "视频下载失败：HTTP 404");
    const auto cancellation = std::make_shared<video_cache::Cancellation>();
    // Cancelled before the download begins, which must fail as cancelled and not with the server's
    // error.
    cancellation->cancel();
    EXPECT_EQ(failureOf(video_cache::download(url + "?v=3", {}, cancellation)), "视频下载已取消");
}

TEST_F(MediaScreens, AVideoSentFromHereUploadsAndPlaysFromItsOwnFile) {
    startAndOpen();
    const QString file = testPath("评审.mp4");
    writeFileAtomically(file, standin::chat::samples::video(1, 2));
    // Holding the first upload request keeps the progress at 0% until the release.
    standin::Script& upload = server.script("/chat/initUpload.tio_x").holdRequest();
    const Task<bool> sent = app->sendVideo(file, "评审.mp4");
    EXPECT_TRUE(ui.sees("上传 0%"));
    ui.shoot("chat/video_uploading");
    upload.release();
    EXPECT_TRUE(await(sent));
    ui.waitFor("播放视频");
    // The empty cache shows that the sender's own video became playable without being downloaded
    // again.
    EXPECT_TRUE(QDir(video_cache::folder()).entryList(QDir::Files).isEmpty());
    ui.click("播放视频");
    EXPECT_TRUE(ui.sees("当前设备无法直接播放，可使用系统播放器打开"));
}

/// Plays whatever is not a file.
class StreamPlayer final : public VideoPlayer {
public:
    explicit StreamPlayer(Source source) : _source(std::move(source)) {}
    // The task is already settled when it is returned. A file source fails, which forces the
    // preview to try its next source.
    Task<> initialize() override {
        const Completer<> done;
        if (_source.isFile) {
            done.fail(Error(u"no file"_s));
        } else {
            done.complete();
        }
        return done.task();
    }
    void play() override { _playing = true; }
    void pause() override { _playing = false; }
    [[nodiscard]] bool isPlaying() const override { return _playing; }
    // Zero is no usable ratio, so the preview also has to cope with a player that cannot tell its
    // shape.
    [[nodiscard]] double aspectRatio() const override { return 0; }
    [[nodiscard]] QWidget* view() override { return new QWidget; }

private:
    Source _source;
    bool _playing = false;
};

TEST_F(MediaScreens, ThePreviewPlaysTheFirstSourceThatWorksAndSavesWithoutHarm) {
    startAndOpen();
    const QString path = servedPath(chat.sendFile(peer, toUser(me), Video, "复盘.mp4", QByteArray(4096, 'r')));
    const QString url = app->resourceUrl(path).value();
    const QString local = testPath("本地.mp4");
    writeFileAtomically(local, "本地视频");

    // The local file is refused by the player and the address then plays, as the pause button
    // shows.
    ui.push(new VideoPreviewPage({.localPath = local, .url = url, .createPlayer = [](auto source) {
                                      return std::make_unique<StreamPlayer>(std::move(source));
                                  }}));
    ui.waitFor("暂停");
    ui.shoot("chat/video_playing");
    ui.click("暂停");
    EXPECT_TRUE(ui.sees("播放"));
    EXPECT_TRUE(ui.has("使用系统播放器"));
    ui.back();

    // With no local file to fall back on and the server failing each time, the preview ends in its
    // error text.
    server.script(path).reply(Reply::raw(503)).always();
    ui.push(new VideoPreviewPage({.url = url}));
    EXPECT_TRUE(ui.sees("视频加载失败，请检查网络后重试"));
    ui.press(Qt::Key_Escape);

    ui.push(new VideoPreviewPage({.localPath = local}));
    ui.waitFor("当前设备无法直接播放，可使用系统播放器打开");
    // Saving onto the source itself must leave the content whole; opening the target for writing
    // first would empty the file about to be copied.
    ui.files().willChoose({local});
    ui.click("保存到电脑");
    EXPECT_TRUE(ui.seesMessage("视频已保存到电脑"));
    EXPECT_EQ(readFile(local), "本地视频");
}

TEST_F(MediaScreens, APreviewClosedDuringItsDownloadLeavesTheDownloadToFinish) {
    startAndOpen();
    const QByteArray bytes(512 * 1024, 'd');
    const QString path = servedPath(chat.sendFile(peer, toUser(me), Video, "年会.mp4", bytes));
    standin::Script& held = server.script(path).holdBody(64 * 1024);
    ui.push(new VideoPreviewPage({.url = app->resourceUrl(path).value()}));
    ui.waitFor(containing("下载 "));
    ui.press(Qt::Key_Escape);
    EXPECT_TRUE(ui.seesNo("视频"));
    held.release();
    waitUntil([] { return QDir(video_cache::folder()).entryList({"*.mp4"}, QDir::Files).size() == 1; });
    EXPECT_EQ(readFile(video_cache::folder() + u'/' + QDir(video_cache::folder()).entryList({"*.mp4"}).first()), bytes);
}

TEST_F(MediaScreens, AnImageWithoutAnIdCannotBeLocated) {
    startAndOpen();
    const QString file = testPath("白板.png");
    // Until the upload is confirmed the message has no id, and locating it can only answer with a
    // hint.
    writeFileAtomically(file, picture(Qt::darkMagenta));
    // However the picture goes up, it waits.
    standin::Script& upload = server.script("*")
                                  .when([](const standin::Request& request) {
                                      // The last test leaves out the first letter to match both
                                      // "upload" and "Upload".
                                      return request.path.contains("/mediaasset/") ||
                                             request.path.contains("/chat/img") || request.path.contains("pload");
                                  })
                                  .holdRequest()
                                  .always();
    const Task<bool> sent = app->sendImage(file, "白板.png");
    ui.click("图片");
    EXPECT_TRUE(ui.sees("1 / 1"));
    ui.longPress("图片");
    ui.click("定位到原消息");
    EXPECT_TRUE(ui.seesMessage("这张图片还没有可定位的消息 ID"));
    EXPECT_TRUE(ui.has("发送"));

    // Confirmed while the viewer shows it, the image stays the one on show and is not listed twice.
    ui.click("图片");
    EXPECT_TRUE(ui.sees("1 / 1"));
    upload.release();
    EXPECT_TRUE(await(sent));
    app.roundTrip();
    EXPECT_TRUE(ui.sees("1 / 1"));
    EXPECT_FALSE(ui.has("1 / 2"));
}

// Here me belongs to the group, so the card opens its chat at once instead of asking for a joining
// note.
TEST_F(MediaScreens, AGroupCardOfOnesOwnGroupOpensIt) {
    standin::chat::Group& group = chat.addGroup(peer, {me}, "发布小组");
    chat.sendCard(peer, toUser(me), toGroup(group.id));
    startAndOpen();
    ui.click("发布小组");
    waitUntil([&] { return app->activeChat() && app->activeChat()->isGroup(); });
    EXPECT_TRUE(ui.sees("返回"));
    EXPECT_TRUE(ui.sees("发布小组"));
}

} // namespace
} // namespace quorvia::testing
