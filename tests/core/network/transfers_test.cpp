/*
 * Checks multipart uploads and attachment downloads through a real ApiClient against a scripted
 * server. Two plain tests cover the timeout and file name helpers; the others share a fixture with
 * a fake clock, a server and a client with an account. A test scripts the server's next answer,
 * runs the call, then looks at the request the server recorded or the message the call failed
 * with. Held replies are waited for before the clock moves or another call starts, so that the
 * order of events is fixed.
 */
#include "base/async.h"
#include "base/files.h"
#include "core/network/api/transfers.h"
#include "core/network/api_errors.h"
#include "standin/services/media.h"
#include "support/core/test_client.h"
#include "support/environment.h"
#include "support/fake_clock.h"
#include "support/standin/test_server.h"
#include "support/waiting.h"

#include <gmock/gmock.h>

#include <algorithm>

namespace quorvia::testing {
namespace {

using standin::Reply;

const QString kUpload = "/sys/upload.tio_x";
const QString kDownload = "/collaboration/attachmentDownload.tio_x";
constexpr qsizetype kLimit = 20 << 20;

TEST(Upload, TimeOutGrowsWithTheSize) {
    // The rows fit 45 s plus one second for each started 32 KiB, held between 120 s and 3600 s. 10
    // MiB is 320 blocks, so 365 s; 2,457,600 bytes is exactly 75 blocks, so 120 s, and one byte
    // more starts block 76.
    const std::pair<qint64, Duration> cases[] = {{0, 120s},        {2'457'600, 120s},    {2'457'601, 121s},
                                                 {10 << 20, 365s}, {116'457'472, 3599s}, {200 << 20, 3600s}};
    for (const auto& [bytes, timeout] : cases) {
        EXPECT_EQ(multipartUploadTimeoutForBytes(bytes), timeout) << bytes;
    }
}

TEST(Upload, NamesThePartAfterTheLastSegment) {
    // Only the web address is percent-decoded: a local path keeps its # and %25 as they are. A
    // blank preferred name counts as none, and a source ending in a slash leaves the fixed name.
    const std::tuple<std::optional<QString>, QString, QString> cases[] = {
        {"C:\\Users\\林\\a.png", "/tmp/b.png", "a.png"},
        {std::nullopt, "C:\\文档\\报告#1 100%25.pdf", "报告#1 100%25.pdf"},
        {"https://a.example/x/%E5%9B%BE.png?v=1#top", {}, "图.png"},
        {"a.png?v=1", {}, "a.png"},
        {" ", "/tmp/b.png", "b.png"},
        {std::nullopt, "/tmp/", "upload.bin"},
    };
    for (const auto& [preferred, source, name] : cases) {
        EXPECT_EQ(multipartFilename(preferred, source), name);
    }
}

class TransfersTest : public ::testing::Test {
protected:
    static QString fileOf(const QString& name, const QByteArray& content) {
        writeFileAtomically(testPath(name), content);
        return testPath(name);
    }
    // Scripts one reply for the download path and returns the message of the ApiException it leads
    // to; a download that succeeds has no failure to await.
    QString downloadFailure(const Reply& reply) {
        server.script(kDownload).reply(reply);
        return awaitFailure<ApiException>(api.getBinary({})).message();
    }

    // The client is built from the server, so it has to be declared after it.
    FakeClock clock;
    TestServer server;
    TestClient client{server, server.world().addAccount("林晓")};
    ApiClient& api = *client.api;
};

TEST_F(TransfersTest, UploadsAFileWithRisingProgress) {
    const QByteArray content = SeededRandom().bytes(300'001);
    std::vector<double> progress;

    // The # in the name becomes %23 in the file URL, so the upload must decode the URL to find the
    // file and to send the right name. The fields must arrive in the order given, z before a, the
    // empty one included.
    await(api.postMultipart(kUpload, {.fields = {{"z", "中文"}, {"a", ""}},
                                      .fieldName = "file",
                                      .filePath = QUrl::fromLocalFile(fileOf("报告#1.pdf", content)).toString(),
                                      .onProgress = [&progress](double fraction) { progress.push_back(fraction); }}));

    const standin::Request request = server.lastRequest(kUpload);
    EXPECT_EQ(request.form.text(), "z=中文&a=");
    ASSERT_EQ(request.files.size(), 1);
    EXPECT_EQ(request.files[0].fileName, "报告#1.pdf");
    EXPECT_EQ(request.files[0].contentType, "application/octet-stream");
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing 300,001 bytes.
    EXPECT_TRUE(request.files[0].content.bytes() == content);
    ASSERT_GT(progress.size(), 2);
    EXPECT_TRUE(std::ranges::is_sorted(progress));
    EXPECT_EQ(progress.back(), 1.0);
}

TEST_F(TransfersTest, SlowUploadsHoldUpNoOtherCall) {
    constexpr int kUploads = 14;
    standin::Script& slow = server.script(kUpload).hold().always();
    server.script("/chat/list").reply(Reply::ok());
    std::vector<Task<Json>> uploads;
    while (uploads.size() < kUploads) {
        uploads.push_back(api.postMultipart(kUpload, {.fieldName = "file", .fileBytes = "x"}));
    }
    // All 14 uploads must be stuck at the server before the list is asked for, and released only
    // after it has answered; otherwise the call could pass in a gap between uploads.
    waitUntil([&] { return slow.waiting() == kUploads; });

    await(api.getJson("/chat/list"));
    slow.release();
    await(whenAll(uploads));
}

TEST_F(TransfersTest, ANameOrATypeCannotForgePartHeaders) {
    // A line break let through would start a header of its own. In the name the quote, CR and LF
    // become %22, %0D and %0A; in the type the CR LF pair becomes one space.
    await(api.postMultipart(
        kUpload,
        {.fieldName = "file", .fileBytes = "x", .filename = "a\"\r\nX: 1.png", .mimeType = "image/png\r\nY: 2"}));
    const standin::Upload upload = server.lastRequest(kUpload).files.value(0);
    EXPECT_EQ(upload.fileName, "a%22%0D%0AX: 1.png");
    EXPECT_EQ(upload.contentType, "image/png Y: 2");
}

TEST_F(TransfersTest, RefusesAMissingEmptyOrShrunkenFile) {
    const auto failure = [this](const QString& path, ProgressHandler onProgress = {}) {
        const MultipartUpload upload{.fieldName = "file", .filePath = path, .onProgress = std::move(onProgress)};
        return awaitFailure(api.postMultipart(kUpload, upload)).message();
    };
    EXPECT_EQ(failure(testPath("missing")), "上传文件不存在");
    EXPECT_EQ(failure(testPath("support")), "上传文件不存在");
    EXPECT_EQ(failure(fileOf("empty", {})), "上传文件为空");
    // The file has its full 1 MiB when the upload opens it and is cut to 10 bytes from the
    // progress callback, so the loss is met while reading. The count below shows that none of
    // these uploads reached the server as a request.
    const QString path = fileOf("shrinking", QByteArray(1 << 20, 'x'));
    EXPECT_EQ(failure(path, [&path](double) { QFile::resize(path, 10); }), "上传文件读取失败");
    EXPECT_EQ(server.count(kUpload), 0);
}

TEST_F(TransfersTest, DownloadsAnAttachmentUpToTheLimit) {
    // Exactly 20,971,520 bytes is still allowed; the refusals below are for one byte more.
    const QByteArray content(kLimit, 'x');
    const standin::Id id = server.family<standin::Media>().storeAttachment("a.bin", content);
    EXPECT_TRUE(await(api.getBinary({{"attachmentId", id}})) == content);
    EXPECT_EQ(server.lastRequest(kDownload).header("Accept"), "application/octet-stream, application/json");

    // The body is a single byte, so this refusal rests on the declared length alone. The next
    // reply really sends the extra byte, in chunks.
    const Reply declared = Reply::raw(200, "x", "text/plain").withHeader("Content-Length", QString::number(kLimit + 1));
    EXPECT_EQ(downloadFailure(declared), "附件不能超过20MB");
    EXPECT_EQ(downloadFailure(Reply::raw(200, QByteArray(content + 'x'), "text/plain").inChunks()), "附件不能超过20MB");
}

TEST_F(TransfersTest, NoRefusalPassesForAnAttachment) {
    // A 200 status is not enough: an envelope in place of the file, even a successful one, and an
    // empty body are failures too.
    const std::pair<Reply, QString> cases[] = {
        {Reply::ok(), "附件下载失败"},
        {Reply::fail("chat.not.group.member"), "不是群成员"},
        {Reply::fail("common.not.login"), "登录状态已失效，请重新登录"},
        {Reply::rateLimited(2), "服务器繁忙，正在排队重试"},
        {Reply::busy(2), "服务器连接失败，正在尝试重新连接"},
        {Reply::raw(404, "gone", "text/plain"), "附件下载失败（HTTP 404）"},
        {Reply::raw(200, {}, "text/plain"), "附件内容为空"},
    };
    for (const auto& [reply, message] : cases) {
        EXPECT_EQ(downloadFailure(reply), message);
    }
}

TEST_F(TransfersTest, ACutOrStalledDownloadIsAConnectionFailure) {
    const Reply file = Reply::raw(200, QByteArray(1000, 'x'), "text/plain");
    server.script(kDownload).reply(file).cutBody(500);
    EXPECT_EQ(awaitFailure<ApiException>(api.getBinary({})).message(), kConnectionFailureMessage);

    const standin::Script& stall = server.script(kDownload).reply(file.withCookie("seen", "1")).holdBody(500);
    const Task<QByteArray> download = api.getBinary({});
    // The cookie shows that the client has taken in the headers, so the clock starts moving while
    // the body is stalled and not while the reply is still on its way.
    waitUntil([&] { return stall.waiting() == 1 && await(api.cookieHeader())->contains("seen"); });
    clock.advanceUntil([&] { return download.isDone(); }, 5s, 2min);
    EXPECT_EQ(awaitFailure<ApiException>(download).message(), kConnectionFailureMessage);
}

} // namespace
} // namespace quorvia::testing
