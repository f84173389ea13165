#include "base/async.h"
#include "base/files.h"
#include "core/config/build_settings.h"
#include "core/media/kiv_media_cache.h"
#include "standin/services/media.h"
#include "support/fake_clock.h"
#include "support/services/recorded_log.h"
#include "support/standin/test_server.h"
#include "support/waiting.h"

#include <QCryptographicHash>
#include <QDir>
#include <QTcpServer>

#include <gmock/gmock.h>

namespace quorvia::testing {
namespace {

using standin::Reply;
using ::testing::IsEmpty;
using ::testing::SizeIs;

class MediaCache : public ::testing::Test {
protected:
    ~MediaCache() override { KivMediaCache::reset(); }

    QString serve(const QString& path, const QByteArray& content) {
        server.family<standin::Media>().storeAt(path, content);
        return server.url(path);
    }

    Task<QString> downloadWithRetry(const QString& url) {
        Task<QString> download = KivMediaCache::download(url);
        clock.advanceUntil([&] { return download.isDone(); }, 10ms);
        return download;
    }

    QStringList cachedFiles() const { return folder.entryList(QDir::Files, QDir::Name); }

    FakeClock clock;
    TestServer server;
    RecordedLog log;
    QDir folder{BuildSettings::current().supportFolder + "/kiv_media_cache"};
};

TEST_F(MediaCache, FetchesAUrlOnceAndKeepsItForOfflineUse) {
    const QString url = serve("/media/a.PNG", "pixels") + "?v=2.gif";

    const auto [file, shared] = await(whenAll(KivMediaCache::download(url), KivMediaCache::download(" " + url)));
    server.listener().stop();

    EXPECT_EQ(QFileInfo(file).fileName().toUtf8(),
              QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha1).toHex() + ".png");
    EXPECT_EQ(readFile(shared), "pixels");
    EXPECT_EQ(await(KivMediaCache::download(url)), file);
    EXPECT_EQ(server.count("/media/a.PNG"), 1);
    EXPECT_EQ(server.lastRequest("/media/a.PNG").header("accept"), "image/*");
}

TEST_F(MediaCache, KeepsUrlsApartThatDifferOnlyInAHighByte) {
    EXPECT_EQ(readFile(await(KivMediaCache::download(serve("/media/一.png", "one")))), "one");
    EXPECT_EQ(readFile(await(KivMediaCache::download(serve("/media/伀.png", "other")))), "other");
}

TEST_F(MediaCache, RetriesAPassingFailureOnce) {
    server.script("/media/a").reply(Reply::raw(503));
    EXPECT_TRUE(downloadWithRetry(serve("/media/a", "pixels")).result().endsWith(".img"));
    EXPECT_THAT(log.events("image_download_failed"), IsEmpty());

    server.script("/media/b").reply(Reply::raw(503)).always();
    EXPECT_EQ(awaitFailure(downloadWithRetry(serve("/media/b", "pixels"))).message(), "图片请求失败(503)");
    EXPECT_EQ(server.count("/media/b"), 2);
}

TEST_F(MediaCache, AFailureLeavesNoFileAndIsLoggedWithoutItsAddress) {
    server.script("/media/cut.jpg").cutBody(3).always();
    const struct {
        QString url;
        QString kind;
        qsizetype requests;
    } cases[] = {
        {server.url("/media/missing.jpg"), "http_404", 1},
        {serve("/media/empty.jpg", ""), "file_system_exception", 1},
        {serve("/media/cut.jpg", "pixels"), "socket_exception", 2},
    };
    for (const auto& [url, kind, requests] : cases) {
        awaitFailure(downloadWithRetry(url + "?key=secret"));
        const Json event = log.events("image_download_failed").last();
        EXPECT_EQ(event["message"], kind);
        EXPECT_EQ(
            event["details"],
            json(R"({"resource": "127.0.0.1/*.jpg", "scheme": "http", "tlsCompatibilityRetryAttempted": false})"));
        EXPECT_EQ(server.count(QUrl(url).path()), requests);
    }
    settle();
    EXPECT_THAT(cachedFiles(), IsEmpty());
    EXPECT_EQ(KivMediaCache::diagnosticLabelFor("http://host:port/a.png"), "invalid-host");
}

TEST_F(MediaCache, GivesUpOnABodyThatStalls) {
    server.script("/media/a").holdBody(3).always();
    const Task<QString> download = KivMediaCache::download(serve("/media/a", "pixels"));

    clock.advanceUntil([&] { return download.isDone(); }, 1s, 60s);

    awaitFailure(download);
    EXPECT_EQ(log.events("image_download_failed").at(0)["message"], "timeout");
    settle();
    EXPECT_THAT(cachedFiles(), IsEmpty());
}

TEST_F(MediaCache, GivesUpOnAConnectionThatNeverComesAbout) {
    QTcpServer mute;
    ASSERT_TRUE(mute.listen(QHostAddress::LocalHost));
    const Task<QString> download = KivMediaCache::download(QString("https://127.0.0.1:%1/a").arg(mute.serverPort()));

    clock.advanceUntil([&] { return download.isDone(); }, 100ms, 39s);

    awaitFailure(download);
    EXPECT_GE(clock.elapsed(), 24s);
    EXPECT_EQ(log.events("image_download_failed").at(0)["message"], "timeout");
}

TEST_F(MediaCache, FallsBackToTheShippedRootCertificate) {
    serve("/media/a.png", "pixels");

    await(KivMediaCache::download(server.listen({.tls = standin::Tls::FallbackOnly}).url("/media/a.png")));
    awaitFailure(KivMediaCache::download(server.listen({.tls = standin::Tls::Untrusted}).url("/media/a.png")));

    EXPECT_THAT(log.events("image_tls_compatibility_retry"), SizeIs(1));
    const Json failure = log.events("image_download_failed").at(0);
    EXPECT_EQ(failure["message"], "certificate_trust_failure");
    EXPECT_EQ(failure["details"]["tlsCompatibilityRetryAttempted"], true);
}

TEST_F(MediaCache, PrunesTheFileThatWasUsedLongestAgo) {
    const QString url = serve("/media/used.png", "pixels");
    const QString used = await(KivMediaCache::download(url));
    const auto age = [](const QString& path, int days) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.setFileTime(QDateTime::currentDateTime().addDays(-days), QFileDevice::FileModificationTime);
    };
    age(used, 900);
    age(folder.filePath("other.png.2.part"), 900);
    for (int days = 1; days <= 511; ++days) {
        age(folder.filePath(QString::number(days)), days);
    }

    EXPECT_EQ(await(KivMediaCache::find(url)), used);
    await(KivMediaCache::download(serve("/media/new.png", "pixels")));
    settle();

    EXPECT_THAT(cachedFiles(), SizeIs(513));
    EXPECT_FALSE(folder.exists("511"));
}

} // namespace
} // namespace quorvia::testing
