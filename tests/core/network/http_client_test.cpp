/*
 * Drives the HTTP client against a local test server to pin down redirects, cookies, connection
 * reuse, time limits, cancelling and the fallback for certificate failures. Replies are scripted
 * per path, and the server's request log shows what really went over the wire. Time comes from a
 * fake clock, so a limit expires only when a test advances it, after the request has reached the
 * wanted state.
 */
#include "base/async.h"
#include "core/config/build_settings.h"
#include "core/network/http_client.h"
#include "core/network/network_error.h"
#include "core/network/tls_trust.h"
#include "support/fake_clock.h"
#include "support/standin/test_server.h"
#include "support/waiting.h"

#include <QSslConfiguration>

#include <gmock/gmock.h>

namespace quorvia::testing {
namespace {

using standin::Reply;
using standin::Tls;
using Kind = NetworkError::Kind;

// The client keeps working with the clock it is given, so the clock is declared first and is
// destroyed last.
class HttpClientTest : public ::testing::Test {
protected:
    QUrl url(const QString& path) const { return QUrl(server.url(path)); }

    FakeClock clock;
    TestServer server;
    std::shared_ptr<HttpClient> client = std::make_shared<HttpClient>(clock);
};

TEST_F(HttpClientTest, TheCookieFollowsARedirectWithinItsOriginOnly) {
    server.script("/a").reply(Reply::redirect(302, "/b").withCookie("jar", "1"));
    // A second listener has its own port and is therefore another origin, so the cookie must stop
    // here.
    server.script("/b").reply(Reply::redirect(307, server.listen().healthUrl()));

    EXPECT_EQ(await(client->fetch({.url = url("/a"), .headers = {{"cookie", "s=1"}}})).statusCode, 200);
    // The jar cookie set by the redirect is not picked up: the request carries just the header its
    // caller gave.
    EXPECT_EQ(server.lastRequest("/b").header("Cookie"), "s=1");
    EXPECT_FALSE(server.lastRequest("/health").headers.contains("cookie"));
}

TEST_F(HttpClientTest, APostFollowsOnlyASeeOther) {
    const HttpRequest post{
        .method = HttpMethod::post, .url = url("/a"), .headers = {{"Content-Type", "text/plain"}}, .body = {"x"}};
    server.script("/a").reply(Reply::redirect(307, "/health"));
    // The 307 is handed to the caller as it is, because following it would mean sending the body
    // again; the 303 below turns into a GET.
    EXPECT_EQ(await(client->fetch(post)).statusCode, 307);
    server.script("/a").reply(Reply::redirect(303, "/health"));
    EXPECT_EQ(await(client->fetch(post)).statusCode, 200);
    EXPECT_EQ(server.lastRequest("/health").method, "GET");
}

TEST_F(HttpClientTest, QueuedPostsGetThroughAServerThatClosesAfterEachReply) {
    server.script("/a").reply(Reply::ok().withHeader("Connection", "close")).always();
    const QUrl secure(server.listen({.tls = Tls::Trusted}).url("/a"));
    std::vector<Task<HttpReply>> posts;
    // Far more posts than a client has connections to one server, so most of them wait for a
    // connection and meet one that is about to close.
    while (posts.size() < 70) {
        posts.push_back(client->fetch(
            {.method = HttpMethod::post, .url = secure, .headers = {{"Content-Type", "text/plain"}}, .body = {"x"}}));
    }
    await(whenAll(posts));
    // Exactly 70: no post was lost, and none was sent twice.
    EXPECT_EQ(server.count("/a"), 70);
}

TEST_F(HttpClientTest, ReadsACompressedBodyThatOutgrowsTheReadAhead) {
    // 100,000 random bytes make 200,000 hex digits, and twenty copies make 4,000,000 bytes. The
    // copies lie further apart than deflate can look back, so the compressed stream stays large as
    // well.
    const QByteArray content = SeededRandom().bytes(100'000).toHex().repeated(20);
    // Qt puts the length in front of the compressed stream.
    server.script("/a").reply(Reply::raw(200, qCompress(content).sliced(4)).withHeader("Content-Encoding", "deflate"));
    // Compared inside EXPECT_TRUE so that a mismatch does not print megabytes.
    EXPECT_TRUE(await(client->fetch({.url = url("/a")})).body == content);
}

TEST_F(HttpClientTest, RefusesEndlessRedirectsOtherSchemesAndForgedHeaders) {
    server.script("/loop").reply(Reply::redirect(302, "/loop")).always();
    EXPECT_EQ(awaitFailure<NetworkError>(client->fetch({.url = url("/loop")})).kind, Kind::http);
    // The first request and five redirects that were followed; the next redirect is the failure.
    EXPECT_EQ(server.count("/loop"), 6);

    server.script("/a").reply(Reply::redirect(302, "file:///etc/hostname"));
    awaitFailure<NetworkError>(client->fetch({.url = url("/a")}));
    awaitFailure(client->fetch({.url = QUrl("file:///etc/hostname")}));
    // A line break in a header value would start a second header. The request fails before
    // anything is sent, which the count of zero below confirms.
    awaitFailure(client->fetch({.url = url("/health"), .headers = {{"A", "1\r\nB: 2"}}}));
    EXPECT_EQ(server.count("/health"), 0);
}

TEST_F(HttpClientTest, OnlyTheTotalLimitCutsABodyThatTakesItsTime) {
    // Both replies deliver their head and then stop within the body until they are released.
    standin::Script& slow = server.script("/a").reply(Reply::raw(200, "12345678")).holdBody(4).times(2);
    const HttpResponse patient = await(client->send({.url = url("/a"), .timeouts = {.head = 1s}}));
    const HttpResponse bounded = await(client->send({.url = url("/a"), .timeouts = {.total = 1s}}));
    // Both reads start before the clock moves. The head limit of the first request was met when
    // its head arrived, so the second that passes ends only the one with a total limit.
    const Task<QByteArray> whole = patient.readAll();
    const Task<QByteArray> cut = bounded.readAll();
    clock.advance(1s);
    EXPECT_EQ(awaitFailure<NetworkError>(cut).kind, Kind::timeout);
    slow.release();
    EXPECT_EQ(await(whole), "12345678");
}

// A client has only a few connections to each server: one that a request gave up, by its time limit or by a stop,
// must not stay taken.
TEST_F(HttpClientTest, ARequestGivenUpLetsGoOfItsConnection) {
    standin::Script& silent = server.script("/a").hold().always();
    for (const bool byStop : {false, true}) {
        // One more than a manager's connections to a host.
        for (int sent = 1; sent <= 7; ++sent) {
            std::stop_source stop;
            const Task<HttpReply> request =
                client->fetch({.url = url("/a"), .timeouts = {.head = 1s}, .stop = stop.get_token()});
            // The script's count goes on growing over both rounds, hence the 7 added in the
            // second. If abandoned requests kept their connections, the seventh would never reach
            // the server and this wait would fail.
            waitUntil([&] { return silent.waiting() == (byStop ? 7 : 0) + sent; });
            if (byStop) {
                stop.request_stop();
                waitUntil([&] { return request.isDone(); });
                EXPECT_THROW(request.result(), Cancelled);
            } else {
                clock.advance(1s);
                EXPECT_EQ(awaitFailure<NetworkError>(request).kind, Kind::timeout);
            }
        }
    }
}

TEST_F(HttpClientTest, AFailureKeepsTheQueryOutOfItsText) {
    server.listener().stop();
    const auto failure = awaitFailure<NetworkError>(client->fetch({.url = url("/a?code=s3cret")}));
    // The text names the host but neither the path nor the query, which may hold a secret.
    EXPECT_EQ(failure.message(), "SocketException: connection refused (127.0.0.1)");
    // A refused connection is no certificate failure, so there is no fallback client for it.
    EXPECT_EQ(WindowsBootstrapTrust::httpClientForCertificateFailure(failure, clock), nullptr);
}

TEST_F(HttpClientTest, TheFallbackTrustsItsRootOnlyUnderThePinnedDigest) {
    const HttpRequest request{.url = QUrl(server.listen({.tls = Tls::FallbackOnly}).healthUrl())};
    const auto failure = awaitFailure<NetworkError>(client->fetch(request));
    // Asks for a new client each time, so every use below sees the build settings set just before
    // it.
    const auto fallback = [&] { return WindowsBootstrapTrust::httpClientForCertificateFailure(failure, clock); };

    BuildSettings settings = BuildSettings::current();
    // Changed line ends must not change the digest, so the certificate is still accepted.
    settings.fallbackCertificate.replace("\n", "\r\n");
    BuildSettings::setCurrent(settings);
    EXPECT_EQ(await(fallback()->fetch(request)).statusCode, 200);

    // A different root under the unchanged digest must be refused with an exception, not skipped
    // silently.
    settings.fallbackCertificate = server.authority(Tls::Untrusted).rootPem();
    BuildSettings::setCurrent(settings);
    EXPECT_THROW((void)fallback(), Error);

    // With both configured certificates empty, a built-in root remains, added after the others.
    settings.fallbackCertificate.clear();
    settings.extraTrustedRoot.clear();
    BuildSettings::setCurrent(settings);
    EXPECT_EQ(fallback()->tlsConfiguration().caCertificates().last().subjectDisplayName(), "ISRG Root X1");
}

} // namespace
} // namespace quorvia::testing
