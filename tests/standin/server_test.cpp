#include "core/config/build_settings.h"
#include "standin/services/bootstrap.h"
#include "standin/services/media.h"
#include "standin/services/system.h"
#include "support/standin/test_server.h"
#include "support/waiting.h"

#include <QDeadlineTimer>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QWebSocket>

#include <gtest/gtest.h>
#include <sodium.h>

namespace standin {
namespace {

using quorvia::testing::waitUntil;

class StandinServer : public ::testing::Test {
protected:
    QNetworkRequest request(const QString& url) const {
        QNetworkRequest request{QUrl(url)};
        request.setRawHeader("Cookie", cookie.toUtf8());
        return request;
    }
    QNetworkReply* get(const QString& path) { return network.get(request(server.url(path))); }
    static QNetworkReply* finished(QNetworkReply* reply) {
        waitUntil([reply] { return reply->isFinished(); });
        return reply;
    }
    static int status(QNetworkReply* reply) {
        return finished(reply)->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    }
    static QSslConfiguration trusting(const QByteArray& root) {
        QSslConfiguration configuration;
        configuration.setCaCertificates({QSslCertificate(root)});
        return configuration;
    }

    quorvia::testing::TestServer server;
    QString cookie = server.signedInCookie();
    QNetworkAccessManager network;
};

TEST_F(StandinServer, RefusesUnknownPathsWrongMethodsAndStrangers) {
    EXPECT_EQ(status(get("/health")), 200);
    EXPECT_EQ(status(get("/vuruv/no/such")), 404);
    EXPECT_EQ(status(get("/vuruv/sys/errlog")), 405);

    const QString download = "/vuruv/collaboration/attachmentDownload.tio_x?attachmentId=1";
    EXPECT_EQ(status(get(download)), 200);
    const Enterprise& other = server.addEnterprise("2", "别家");
    EXPECT_EQ(status(network.get(request(other.listeners[0]->url(download)))), 401);
}

TEST_F(StandinServer, ReadsFormsInOrder) {
    QNetworkRequest post = request(server.url("/vuruv/x?q=%E4%B8%80+1"));
    post.setRawHeader("Content-Type", "application/x-www-form-urlencoded");
    finished(network.post(post, QByteArray("b=a%2Bb+c&a=&b=%3D=")));

    EXPECT_EQ(server.lastRequest("/x").form, (Fields{{"b", "a+b c"}, {"a", ""}, {"b", "=="}}));
    EXPECT_EQ(server.lastRequest("/x").query["q"], "一 1");
}

TEST_F(StandinServer, ServesALargeUploadBackUnchanged) {
    QByteArray content;
    for (int line = 0; content.size() < 3'000'000; ++line) {
        content += "\r\n--boundar" + QByteArray::number(line);
    }
    QHttpMultiPart body(QHttpMultiPart::FormDataType);
    QHttpPart note;
    note.setRawHeader("Content-Disposition", R"(form-data; name="note")");
    note.setBody("你好");
    body.append(note);
    QHttpPart file;
    file.setRawHeader("Content-Disposition", R"(form-data; name="file"; filename="报告.pdf")");
    file.setBody(content);
    body.append(file);

    const Reply reply{.body = finished(network.post(request(server.url("/vuruv/sys/upload.tio_x")), &body))->readAll()};

    EXPECT_EQ(server.lastRequest("/sys/upload.tio_x").form.text(), "note=你好");
    EXPECT_EQ(server.lastRequest("/sys/upload.tio_x").files.at(0).fileName, "报告.pdf");
    EXPECT_TRUE(finished(get(reply.envelope().value("data").toString()))->readAll() == content);
}

TEST_F(StandinServer, UsesUpScriptsInOrder) {
    server.script("/health").after(1).reply(Reply::rateLimited(3)).times(2);
    server.script("/health").on(server.listen({.host = "127.0.0.2"})).reply(Reply::raw(500));

    for (const int expected : {200, 429, 429, 200}) {
        EXPECT_EQ(status(get("/health")), expected);
    }
}

TEST_F(StandinServer, ReleasesHeldRepliesInAnyOrder) {
    Script& script = server.script("/health").hold().times(2);
    QNetworkReply* first = get("/health");
    waitUntil([&] { return script.waiting() == 1; });
    QNetworkReply* second = get("/health");
    waitUntil([&] { return script.waiting() == 2; });

    script.releaseOne(1);
    EXPECT_EQ(status(second), 200);
    EXPECT_FALSE(first->isFinished());
    script.release();
    EXPECT_EQ(status(first), 200);
}

TEST_F(StandinServer, RunsTheEndpointOnlyWhereTheScriptSays) {
    int runs = 0;
    server.router().root().get("/count", [&runs](const Call&) { return Reply::ok(++runs); });

    Script& held = server.script("/count").holdRequest().edit([](QJsonObject& envelope) { envelope["ok"] = false; });
    QNetworkReply* reply = get("/count");
    waitUntil([&] { return held.waiting() == 1; });
    EXPECT_EQ(runs, 0);
    held.release();
    EXPECT_EQ(finished(reply)->readAll(), R"({"data":1,"ok":false})");

    Script& cut = server.script("/count").cut().always();
    EXPECT_NE(finished(get("/count"))->error(), QNetworkReply::NoError);
    EXPECT_EQ(runs, 1);
    cut.cancel();

    const Script& lost = server.script("/count").cutReply().always();
    EXPECT_NE(finished(get("/count"))->error(), QNetworkReply::NoError);
    EXPECT_GT(lost.hits(), 0);
    EXPECT_EQ(runs, 1 + lost.hits());
}

TEST_F(StandinServer, DelaysAReply) {
    server.script("/health").delay(std::chrono::milliseconds(100));
    const QDeadlineTimer earliest(100, Qt::PreciseTimer);
    EXPECT_EQ(status(get("/health")), 200);
    EXPECT_TRUE(earliest.hasExpired());
}

TEST_F(StandinServer, InterruptsABody) {
    const QString path = server.family<Media>().store("a.bin", QByteArray("0123456789"));
    Script& held = server.script(path).holdBody(4);
    QNetworkReply* reply = get(path);
    waitUntil([&] { return reply->bytesAvailable() == 4 && held.waiting() == 1; });
    held.release();
    EXPECT_EQ(finished(reply)->readAll(), "0123456789");

    server.script(path).reply(Reply::raw(200, "in chunks").inChunks()).delayBody(2, std::chrono::milliseconds(5));
    EXPECT_EQ(finished(get(path))->readAll(), "in chunks");

    server.script(path).cutBody(4);
    EXPECT_EQ(finished(get(path))->error(), QNetworkReply::RemoteHostClosedError);
}

TEST_F(StandinServer, ComesBackFromAnOutageAtTheSameAddress) {
    server.listener().stop();
    EXPECT_EQ(finished(get("/health"))->error(), QNetworkReply::ConnectionRefusedError);
    server.listener().start();
    EXPECT_EQ(status(get("/health")), 200);
}

TEST_F(StandinServer, SignsEachTlsListenerWithItsOwnRoot) {
    QNetworkRequest secure = request(server.listen({.host = "127.0.0.3", .tls = Tls::FallbackOnly}).healthUrl());
    secure.setSslConfiguration(trusting(quorvia::BuildSettings::current().extraTrustedRoot));
    EXPECT_EQ(finished(network.get(secure))->error(), QNetworkReply::SslHandshakeFailedError);

    QNetworkAccessManager fallback;
    secure.setSslConfiguration(trusting(quorvia::BuildSettings::current().fallbackCertificate));
    EXPECT_EQ(status(fallback.get(secure)), 200);
}

TEST_F(StandinServer, SpeaksWebSocketWithAndWithoutTls) {
    for (const Tls tls : {Tls::None, Tls::Trusted}) {
        Script& handshake = server.script("/echo").hold();
        QWebSocket client;
        QStringList heard;
        QObject::connect(&client, &QWebSocket::textMessageReceived, [&](const QString& text) { heard.append(text); });
        client.setSslConfiguration(trusting(server.authority(Tls::Trusted).rootPem()));
        client.open(QUrl(server.listen({.tls = tls}).socketUrl("/echo?a=1")));
        waitUntil([&] { return handshake.waiting() == 1; });
        handshake.release();
        waitUntil([&] { return client.state() == QAbstractSocket::ConnectedState; });

        client.sendTextMessage("你好");
        waitUntil([&] { return heard == QStringList{"你好"}; });
        EXPECT_EQ(server.lastSocket().request().query["a"], "1");
        server.lastSocket().close(1008, "bye");
        waitUntil([&] { return client.state() == QAbstractSocket::UnconnectedState; });
        EXPECT_EQ(client.closeReason(), "bye");
    }
}

TEST_F(StandinServer, SignsTheManifestWithTheKeyOfTheSettings) {
    const quorvia::BuildSettings& settings = quorvia::BuildSettings::current();
    const auto verifies = [&settings](const QJsonObject& envelope) {
        const QByteArray payload = QByteArray::fromBase64(envelope["payloadBase64"].toString().toLatin1());
        const QByteArray signature = QByteArray::fromBase64(envelope["signatureBase64"].toString().toLatin1());
        const QByteArray key = QByteArray::fromBase64(settings.manifestPublicKey.toLatin1());
        const auto bytes = [](const QByteArray& array) { return reinterpret_cast<const uchar*>(array.constData()); };
        return crypto_sign_verify_detached(bytes(signature), bytes(payload), payload.size(), bytes(key)) == 0;
    };
    const Reply reply{.body = finished(get("/api/bootstrap/manifest?appKey=" + settings.applicationKey))->readAll()};

    EXPECT_TRUE(verifies(reply.envelope().value("data").toObject()));
    EXPECT_FALSE(verifies(Bootstrap::forge(server.family<Bootstrap>().payload())));
}

TEST_F(StandinServer, TakesLogBatchesOnlyWithTheUploadKey) {
    const quorvia::BuildSettings& settings = quorvia::BuildSettings::current();
    QNetworkRequest upload = request(settings.logUploadBases.at(0) + "/api/operation-log/batch");
    upload.setSslConfiguration(trusting(settings.extraTrustedRoot));
    upload.setRawHeader("Content-Type", "application/json");
    const QByteArray batch = R"({"events":[{"action":"tap"}]})";

    EXPECT_EQ(status(network.post(upload, batch)), 403);
    upload.setRawHeader("X-Crash-Key", settings.logUploadKey.toLatin1());
    EXPECT_EQ(status(network.post(upload, batch)), 200);
    EXPECT_EQ(server.family<Bootstrap>().logEvents().size(), 1);
}

TEST_F(StandinServer, OffersAReleaseOnlyToOlderClients) {
    server.family<System>().release = Release{.version = "3.10.0"};
    const Account& user = server.world().addAccount("陈远");

    EXPECT_EQ(server.get(user, "/sys/version.tio_x", {{"version", "3.3.156"}})["updateflag"].toInt(), 1);
    EXPECT_EQ(server.get(user, "/sys/version.tio_x", {{"version", "3.10.0"}})["updateflag"].toInt(), 2);
    EXPECT_THROW(server.get(user, "/sys/version.tio_x"), Refusal);
}

} // namespace
} // namespace standin
