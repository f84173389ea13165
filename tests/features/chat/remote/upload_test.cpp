#include "base/files.h"
#include "core/config/build_settings.h"
#include "remote_fixture.h"
#include "standin/chat/media/samples.h"

#include <QDir>

namespace quorvia::testing {
namespace {

constexpr qsizetype kChunk = 2 * 1024 * 1024;

class UploadTest : public RemoteTest {
protected:
    ~UploadTest() override {
        EXPECT_THAT(QDir(BuildSettings::current().temporaryFolder).entryList({"kiv_upload_*"}), IsEmpty());
    }

    MediaUpload file(const QString& name, const QByteArray& bytes) {
        writeFileAtomically(testPath(name), bytes);
        return {conversation(toUser(peer)), testPath(name), name, "local-" + text(++_serial),
                [this](double fraction) { progress << fraction; }};
    }
    // Equal sizes give equal bytes, which the server may already hold, so the uploads within one
    // test differ in size.
    MediaUpload video(qsizetype size) { return file("演示.mp4", QByteArray(size, 'v')); }
    qsizetype delivered() { return chat.messages(peer, toUser(me)).size() - _before; }

    MediaUploader& uploads = repository->uploads();
    QList<double> progress;

private:
    int _serial = 0;
    qsizetype _before = chat.messages(peer, toUser(me)).size();
};

TEST_F(UploadTest, TransfersAnImageOnceAndThenReusesIt) {
    const QByteArray picture = standin::chat::samples::portrait(1);
    await(uploads.uploadImage(file("a.png", picture)));
    EXPECT_EQ(server.count("/mediaasset/complete.tio_x"), 1);

    chat.uploads.pendingPreparations = 3;
    // The same bytes under another name: three pending answers put at least 6 s on the clock, then
    // the message goes out without a second upload, so /chat/img still counts 1.
    await(passTime(uploads.uploadImage(file("b.png", picture))));
    EXPECT_GE(clock.elapsed(), 6s);
    EXPECT_EQ(server.count("/chat/img.tio_x"), 1);
    EXPECT_EQ(delivered(), 2);

    chat.uploads.pendingPreparations = 9;
    EXPECT_EQ(awaitFailure(passTime(uploads.uploadImage(file("c.png", picture)))).message(),
              "相同媒体正在处理，请稍后重试");
}

TEST_F(UploadTest, SendsAVideoInChunksWithProgress) {
    // Three full chunks and one byte make four requests, numbered from 0, so the last is part3.
    await(uploads.uploadVideo(video(3 * kChunk + 1)));
    EXPECT_EQ(server.count("/chat/uploadChunk.tio_x"), 4);
    EXPECT_EQ(server.lastRequest("/chat/uploadChunk.tio_x").files[0].fileName, "演示.mp4.part3");
    EXPECT_EQ(progress.front(), 0);
    // Takes the final 1 off the list, so that the next check sees the highest value before
    // completion.
    EXPECT_EQ(progress.takeLast(), 1);
    EXPECT_EQ(std::ranges::max(progress), 0.99);

    // Here the merge itself delivers the message, so the client must not send it again: the chunks
    // go from 4 to 5, and sendMediaMsg stays at 1.
    chat.uploads.deliversOnMerge = true;
    await(uploads.uploadVideo(video(kChunk)));
    EXPECT_EQ(server.count("/chat/uploadChunk.tio_x"), 5);
    EXPECT_EQ(server.count("/chat/sendMediaMsg.tio_x"), 1);
    EXPECT_EQ(delivered(), 2);
}

TEST_F(UploadTest, AFailedChunkWaitsForItsSiblingsAndAFailedMergeSaysSo) {
    server.script("/chat/uploadChunk.tio_x").reply(Reply::fail("分片校验失败"));
    standin::Script& siblings = server.script("/chat/uploadChunk.tio_x").hold().times(2);
    const Task<> upload = uploads.uploadVideo(video(3 * kChunk + 1));
    waitUntil([&] { return siblings.waiting() == 2; });
    // Gives the failure time to arrive, without which an unfinished upload would prove nothing.
    // Three chunks are under way at once, and the fourth is never sent.
    settle();
    EXPECT_FALSE(upload.isDone());
    siblings.release();
    EXPECT_EQ(awaitFailure(upload).message(), "分片校验失败");
    EXPECT_EQ(server.count("/chat/uploadChunk.tio_x"), 3);

    chat.uploads.mergeFails = true;
    EXPECT_EQ(awaitFailure(uploads.uploadVideo(video(10))).message(), "媒体文件合并失败");
    EXPECT_EQ(delivered(), 0);
}

TEST_F(UploadTest, StopsBeforeItsNextRequestOnceAnotherUserHasSignedIn) {
    standin::Script& start = server.script("/chat/initUpload.tio_x").hold();
    const Task<> upload = uploads.uploadVideo(video(10));
    // The running upload must get by without the test's reference and still notice the change of
    // user before its next request.
    repository.reset();
    waitUntil([&] { return start.waiting() == 1; });
    superseded = true;
    start.release();
    EXPECT_THROW(await(upload), ApiException);
    EXPECT_EQ(server.count("/chat/uploadChunk.tio_x"), 0);
}

TEST_F(UploadTest, FallsBackOnAServerWithoutReuseOrChunks) {
    for (const char* path : {"/mediaasset/prepare.tio_x", "/chat/initUpload.tio_x", "/chat/video"}) {
        server.script(path).reply(Reply::notFound());
    }
    server.script("/chat/video.tio_x").reply(Reply::fail("Missing uploadFile"));
    await(uploads.uploadVideo(video(100)));
    EXPECT_EQ(server.lastRequest("/chat/video.tio_x").files[0].field, "file");
    EXPECT_EQ(delivered(), 1);
}

TEST_F(UploadTest, SendsOtherKindsWholeAndWordsTheirFailures) {
    expectRefused(uploads.uploadImage(file("empty.png", "")), "上传文件为空");
    expectRefused(uploads.uploadVideo({conversation(toUser(peer)), testPath("missing.mp4")}), "上传文件不存在");

    await(uploads.uploadFile(file("报告.pdf", "pdf")));
    await(uploads.uploadAudio(file("voice.wav", standin::chat::samples::voice(1))));
    await(uploads.uploadSticker(file("smile.png", standin::chat::samples::sticker(1))));
    EXPECT_EQ(server.lastRequest("/chat/img.tio_x").form["issticker"], "1");
    EXPECT_EQ(server.count("/mediaasset/prepare.tio_x"), 0);
    EXPECT_EQ(delivered(), 3);

    chat.uploads.sizeLimit = 1;
    EXPECT_EQ(awaitFailure(uploads.uploadFile(file("big.pdf", "pdf"))).message(), "文件超过服务器上传限制");
    // A refusal for size ends the upload; this other address is not tried.
    EXPECT_EQ(server.count("/chat/file"), 0);
}

TEST_F(UploadTest, NeverTakesAMapForAnAddress) {
    const QString path = file("proof.png", "png").filePath;
    answer("/sys/upload.tio_x", R"({"size": 3, "path": "/img/1.png"})");
    EXPECT_EQ(await(uploads.uploadReportImage(path)), "/img/1.png");
    // Without a path the reply is a map and no address, so the upload has to fail.
    answer("/sys/upload.tio_x", R"({"size": 3})");
    EXPECT_EQ(awaitFailure(uploads.uploadAccountSticker(path, "a.png")).message(), "账号表情上传失败");
}

} // namespace
} // namespace quorvia::testing
