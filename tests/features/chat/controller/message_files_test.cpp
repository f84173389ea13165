#include "controller_fixture.h"
#include "core/config/build_settings.h"
#include "standin/services/media.h"
#include "support/quiet_network.h"
#include "support/services/fake_shell.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QUrl>

namespace quorvia::testing {
namespace {

// Records nothing and just keeps a flag. `stop` throws, so a session that finished its recording
// at the end, instead of discarding it, would not go unnoticed.
struct FakeRecorder final : AudioRecorder {
    bool mayRecord() const override { return true; }
    bool isRecording() const override { return recording; }
    Task<> start(QString, Format) override {
        recording = true;
        return Task<>::ready();
    }
    Task<std::optional<QString>> stop() override { throw Error("A discarded recording is not finished"); }
    // The flag is cleared before the task fails, as with a device that disappears: the recording
    // is over although the cancel reports an error, and the session has to end in spite of it.
    Task<> cancel() override {
        recording = false;
        const Completer<> cancelled;
        cancelled.fail(Error("The device is gone"));
        return cancelled.task();
    }

    bool recording = false;
};

class MessageFilesTest : public ControllerTest {
protected:
    // Packs the address and the file name as JSON into the message's text, which is where the
    // client reads them from. The address is also the local id, so two messages for one address
    // have the same id.
    static KivMessage message(int type, const QString& url, const QString& name = {}) {
        return KivMessage(
            {.localId = url, .text = Json::object({{"url", url}, {"filename", name}}).encode(), .contentType = type});
    }

    // Searches all subfolders, because the cache has a folder for the user below `kiv_files`.
    // Unfinished downloads are listed too, which the tests for partial and cut downloads rely on.
    static QStringList cachedFiles() {
        QStringList paths;
        QDirIterator files(BuildSettings::current().temporaryFolder + "/kiv_files", QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            paths.append(files.next());
        }
        return paths;
    }

    standin::Media& media = server.family<standin::Media>();
    // The scripts hold or cut the body after 100,000 bytes, so a third of it can arrive before the
    // trouble starts.
    const QByteArray content = QByteArray(300'000, 'x');
    // Has to be declared after `media` and `content`, since members are initialized in the order
    // of their declaration and this one uses both.
    const QString url = media.store("stored.bin", content);
};

// The first two requests start together and share one download, and the third finds the finished
// file. The server therefore counts one request for three calls.
TEST_F(MessageFilesTest, RequestsForOneFileShareADownloadThatIsThenKept) {
    const KivMessage file = message(ContentType::kFile, url, "../报告.pdf");
    const auto [first, second] = await(whenAll(app->fileMessageFilePath(file), app->fileMessageFilePath(file)));
    EXPECT_EQ(first, second);
    // The slash and both Chinese characters are replaced by underscores: "../报告.pdf" becomes
    // "..___.pdf", behind an underscore that parts it from what stands before.
    EXPECT_TRUE(first.endsWith("_..___.pdf"));
    EXPECT_EQ(readFile(first), content);
    EXPECT_EQ(await(app->fileMessageFilePath(file)), first);
    EXPECT_EQ(server.count(url), 1);
}

TEST_F(MessageFilesTest, AFileTakesItsNameOnlyOnceItIsWhole) {
    // Whatever has the name counts as downloaded, at the next request or after a restart.
    const KivMessage file = message(ContentType::kFile, url, "报告.pdf");
    standin::Script& held = server.script(url).holdBody(100'000);
    const Task<QString> path = app->fileMessageFilePath(file);
    // Both conditions are needed: the server has to hold back the rest of the body, and the client
    // has to have created its file, before the folder can show a partial download.
    waitUntil([&] { return held.waiting() == 1 && !cachedFiles().isEmpty(); });
    const QStringList partial = cachedFiles();
    ASSERT_THAT(partial, SizeIs(1));
    EXPECT_TRUE(partial.first().endsWith(".download"));

    held.release();
    EXPECT_EQ(readFile(await(path)), content);
    // The file with the .download ending is gone, so it does not stay beside the finished one.
    EXPECT_THAT(cachedFiles(), ElementsAre(await(path)));
}

TEST_F(MessageFilesTest, ADownloadThatStallsForAMinuteFailsAndTheNextTryStartsAnew) {
    const KivMessage file = message(ContentType::kFile, url, "报告.pdf");
    standin::Script& stalled = server.script(url).holdBody(100'000);
    const Task<QString> first = app->fileMessageFilePath(file);
    waitUntil([&] { return stalled.waiting() == 1; });
    // What the server sent before it stalled may still be on its way, and each piece that arrives starts the minute
    // again.
    QuietNetwork([&] { return server.keptBack(); }).wait();
    // After 59 seconds of silence the download still waits, and the sixtieth makes it fail.
    clock.advance(59s);
    EXPECT_FALSE(first.isDone());
    clock.advance(1s);
    awaitFailure(first);

    // The first reply is still held back at this point, so the new try gets the whole body by a
    // request of its own and does not join the failed one.
    EXPECT_EQ(readFile(await(app->fileMessageFilePath(file))), content);
    stalled.release();
}

// More than 300 characters are too many for a file name on common file systems. The name is cut at
// its front, so that the extension, by which the system picks a program, is kept.
TEST_F(MessageFilesTest, AFileWithAVeryLongNameIsKeptUnderItsEndWithItsExtension) {
    const QString name = "季度报告-" + QString(300, u'x') + ".pdf";
    const QString path = await(app->fileMessageFilePath(message(ContentType::kFile, url, name)));
    EXPECT_EQ(readFile(path), content);
    EXPECT_TRUE(QFileInfo(path).fileName().endsWith(QString(150, u'x') + ".pdf"));
}

TEST_F(MessageFilesTest, ACutDownloadLeavesNothingBehind) {
    const KivMessage video = message(ContentType::kVideo, url);
    server.script(url).cutBody(100'000);
    awaitFailure(app->videoMessageFilePath(video));
    settle();
    EXPECT_THAT(cachedFiles(), IsEmpty());

    // A success status without a body counts as a failure too, and its message has no number. A
    // refusal adds the status, as in (403). Neither is remembered, so the last request gets the
    // file.
    server.script(url).reply(Reply::raw(200));
    EXPECT_EQ(awaitFailure(app->videoMessageFilePath(video)).message(), "视频下载失败");
    server.script(url).reply(Reply::raw(403));
    EXPECT_EQ(awaitFailure(app->videoMessageFilePath(video)).message(), "视频下载失败(403)");
    EXPECT_EQ(readFile(await(app->videoMessageFilePath(video))), content);
}

TEST_F(MessageFilesTest, OnlyTheEnterprisesOwnServersGetTheCookie) {
    // The same server listens at a second address. The client sees a foreign one, while the
    // requests of both can be looked up in one place.
    const QString foreign = server.listen().url(url);
    const auto cookieSent = [&](const QString& address) {
        EXPECT_EQ(readFile(await(app->imageMessageFilePath(message(ContentType::kImage, address)))), content);
        // Looks at the last request for the file itself. For the redirected address that is the
        // request after the redirect, where the cookie must no longer be sent.
        return !server.lastRequest(url).header("cookie").isEmpty();
    };
    EXPECT_TRUE(cookieSent(url));
    EXPECT_FALSE(cookieSent(foreign));
    server.script("/media/moved").reply(Reply::redirect(302, foreign));
    EXPECT_FALSE(cookieSent("/media/moved"));
}

TEST_F(MessageFilesTest, AUserIdCannotLeadOutOfTheCache) {
    app->updateSession(AuthSession{.userId = "../../x"});
    const QString path = await(app->fileMessageFilePath(message(ContentType::kFile, url)));
    EXPECT_THAT(cachedFiles(), ElementsAre(path));
    // All six characters of "../../" become underscores, so the folder is "______x" inside the
    // cache. In a file name the dots are kept, but here they would name a parent folder.
    EXPECT_TRUE(path.contains("/kiv_files/______x/"));
}

TEST_F(MessageFilesTest, TheSendersOwnFileIsUsedWhileItExists) {
    const QString own = newFile("own.mp4", "film");
    const KivMessage video = message(ContentType::kVideo, url);
    // The message holds the sender's path as a file URL, and the result is that file as a plain
    // path, not a copy in the cache.
    EXPECT_EQ(await(app->videoMessageFilePath(
                  video.copyWith(video.raw(), {.localFilePath = QUrl::fromLocalFile(own).toString()}))),
              own);
    EXPECT_EQ(awaitFailure(app->fileMessageFilePath(video)).message(), "只能打开文件消息");
    EXPECT_EQ(awaitFailure(app->audioMessageFilePath(message(ContentType::kVoice, "ftp://a/b.mp3"))).message(),
              "语音地址无效");
}

TEST_F(MessageFilesTest, OneVoiceMessageAtATimeIsOpenedAndAlwaysAsAudio) {
    FakeShell shell;
    const KivMessage voice = message(ContentType::kVoice, url, "run.exe");
    const KivMessage next = message(ContentType::kVoice, media.store("next.MP3", "tune"));
    const Task<> playing = app->toggleWindowsAudioMessage(voice);
    EXPECT_TRUE(app->windowsAudioMessageIsBusy(voice));
    // This toggle comes while the first message is still being opened, so it ends without opening
    // anything. The one file that the shell gets is that of the first message.
    await(app->toggleWindowsAudioMessage(next));
    await(playing);
    ASSERT_THAT(shell.opened, SizeIs(1));
    // The name "run.exe" gets an audio extension at its end, so the shell plays the file instead
    // of running it.
    EXPECT_TRUE(shell.opened.first().endsWith("_run.exe.m4a"));

    shell.refuses = true;
    awaitFailure(app->toggleWindowsAudioMessage(next));
    EXPECT_TRUE(shell.opened.last().endsWith(".mp3", Qt::CaseInsensitive));
    // A shell that refuses must not leave the message busy, or it could not be played again.
    EXPECT_FALSE(app->windowsAudioMessageIsBusy(next));
}

TEST_F(MessageFilesTest, TheSessionSharesOneRecorderAndDiscardsItsRecordingAtTheEnd) {
    ChatDevice device{server, clock, peer, [](ChatController::Setup& setup) {
                          // Each call makes a new recorder. The recording is started through a
                          // second `chatAudioRecorder` call and seen through the first one's
                          // result, which works only if the session made one and kept it.
                          setup.createAudioRecorder = [] { return std::make_shared<FakeRecorder>(); };
                      }};
    const std::shared_ptr<AudioRecorder> recorder = device->chatAudioRecorder();
    await(device->chatAudioRecorder()->start("clip.m4a", {}));
    EXPECT_TRUE(recorder->isRecording());
    device->dispose();
    EXPECT_FALSE(recorder->isRecording());
}

} // namespace
} // namespace quorvia::testing
