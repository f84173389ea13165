/*
 * Tests the WebSocket client against a real local server: the opening handshake, messages in both
 * directions, pings, closing and the kinds of failure. Each test usually opens a socket to an echo
 * address and then acts on the server's end of it to provoke a situation. The fake clock drives
 * ping intervals and opening limits. The handshake is also tested alone, with a fixed source of
 * random numbers.
 */
#include "core/network/api_errors.h"
#include "core/network/kiv_socket.h"
#include "core/network/network_error.h"
#include "core/network/socket/opening_handshake.h"
#include "core/network/tls_trust.h"
#include "support/core/test_client.h"
#include "support/fake_clock.h"
#include "support/standin/test_server.h"
#include "support/waiting.h"

#include <gmock/gmock.h>

namespace quorvia::testing {
namespace {

using standin::Reply;
using standin::Tls;
using Kind = NetworkError::Kind;
using State = KivSocket::ReadyState;

class KivSocketTest : public ::testing::Test {
protected:
    QUrl echoUrl() { return QUrl(server.listener().socketUrl("/echo")); }
    // Waits for both ends. The client may be ready before the server has registered its socket,
    // and the tests use the server's last socket right afterwards.
    std::shared_ptr<KivSocket> open(const QUrl& url, HttpHeaders headers = {}) {
        auto socket = await(connectKivSocket(url, std::move(headers)));
        waitUntil([this] { return server.lastSocket().isOpen(); });
        return socket;
    }
    // Expects a text frame: the end of the stream or a binary frame makes it throw.
    static QString nextText(KivSocket& socket) { return std::get<QString>(await(socket.nextFrame()).value()); }

    FakeClock clock;
    TestServer server;
};

TEST_F(KivSocketTest, CarriesTheClientHeadersAndLargeFragmentedMessagesOverTls) {
    const TestClient client(server, server.world().addAccount("林晓"));
    const QUrl url(server.listen({.tls = Tls::Trusted}).socketUrl("/echo?k=a%2Bb"));
    const auto socket = open(url, await(client.api->clientHeaders()));
    standin::Socket& peer = server.lastSocket();
    // The escaped plus sign must arrive as it was written, not decoded or escaped again.
    EXPECT_EQ(peer.request().target, "/echo?k=a%2Bb");
    EXPECT_EQ(peer.request().cookie("tio_session"), await(client.api->cookieValue()));
    EXPECT_EQ(peer.request().header("tio-cid"), "qt");

    peer.setFragmentSize(1000);
    // Each repetition takes 10 bytes in UTF-8, so the message has 1,000,000 bytes and has to be
    // put together from many fragments.
    const QString large = QString("消息😀").repeated(100'000);
    socket->add(large);
    socket->add("");
    EXPECT_TRUE(nextText(*socket) == large);
    EXPECT_EQ(nextText(*socket), "");
    // The length is given because the data ends in a zero byte, which would otherwise end the
    // string.
    peer.sendBinary(QByteArray("\x1f\x8b\0", 3));
    EXPECT_EQ(std::get<QByteArray>(await(socket->nextFrame()).value()), QByteArray("\x1f\x8b\0", 3));
}

TEST_F(KivSocketTest, KeepsFramesThatArriveBeforeTheReaderAndThePeersCloseFrame) {
    server.script("/echo").reply(Reply::webSocket([](standin::Socket& peer) {
        peer.sendText("一");
        peer.sendText("二");
        peer.close(4001, "别处登录");
    }));
    // Does not use open(): the peer closes at once, so waiting for it to be open could miss that
    // moment.
    const auto socket = await(connectKivSocket(echoUrl(), {}));
    // Nothing is read until the connection is closed, so both texts must have been kept in the
    // meantime.
    waitUntil([&] { return socket->readyState() == State::closed; });

    EXPECT_EQ(nextText(*socket), "一");
    EXPECT_EQ(nextText(*socket), "二");
    // After a close frame the stream ends with an empty result, not with an exception.
    EXPECT_FALSE(await(socket->nextFrame()));
    EXPECT_EQ(socket->closeCode(), 4001);
    EXPECT_EQ(socket->closeReason(), "别处登录");
    EXPECT_THROW(socket->add("late"), NetworkError);
}

TEST_F(KivSocketTest, ClosesWithACodeAfterWhatWasQueuedEvenWhenDropped) {
    auto socket = open(echoUrl());
    EXPECT_EQ(socket->closeCode(), std::nullopt);
    socket->add("last");
    // The task is still running when the test's reference is dropped on the next line; the text
    // and then the close frame must go out all the same.
    const Task<> closed = socket->close(1000, "route switched");
    socket.reset();
    await(closed);

    const standin::Socket& peer = server.lastSocket();
    waitUntil([&] { return !peer.isOpen(); });
    // The text that was queued first was delivered before the close.
    EXPECT_EQ(peer.received().size(), 1);
    EXPECT_EQ(peer.closeReason(), "route switched");
}

TEST_F(KivSocketTest, AnswersPingsAndNoticesAnUnansweredOne) {
    const auto socket = open(echoUrl());
    server.lastSocket().ping("hi");
    waitUntil([this] { return server.lastSocket().pongs() == QByteArrayList{"hi"}; });

    socket->setPingInterval(5s);
    for (int round = 0; round < 2; ++round) {
        clock.advance(5s);
        // The echo of this text follows the pong on the same connection, so reading it proves the
        // pong has arrived before the clock moves again.
        socket->add("after the pong");
        EXPECT_EQ(nextText(*socket), "after the pong");
    }
    // A frame that never ends swallows every later pong.
    server.lastSocket().sendRaw("\x82\x7e\xff\xff");
    // Covers two intervals: one to send a ping and one to find it unanswered.
    clock.advance(10s);
    EXPECT_EQ(awaitFailure<NetworkError>(socket->nextFrame()).kind, Kind::timeout);
}

TEST_F(KivSocketTest, TheStreamEndsOnACutAndFailsOnABrokenFrame) {
    const auto cut = open(echoUrl());
    server.lastSocket().cut();
    // A connection cut without a close frame reads as the end of the stream, not as a failure.
    EXPECT_FALSE(await(cut->nextFrame()));

    const auto broken = open(echoUrl());
    // A valid text frame and one with an invalid UTF-8 byte are sent together; the first must
    // still be delivered before the failure.
    server.lastSocket().sendRaw("\x81\x02ok\x81\x01\xff");
    EXPECT_EQ(nextText(*broken), "ok");
    EXPECT_EQ(awaitFailure<NetworkError>(broken->nextFrame()).kind, Kind::webSocket);
}

TEST_F(KivSocketTest, FailuresOfTheOpeningKeepTheirKind) {
    server.script("/echo").reply(Reply::rateLimited(3));
    const auto refusal = awaitFailure<NetworkError>(connectKivSocket(echoUrl(), {}));
    EXPECT_EQ(refusal.statusCode, 429);
    EXPECT_TRUE(isRecoverableNetworkError(refusal));

    server.script("/echo").holdRequest();
    const auto silent = connectKivSocket(echoUrl(), {}, {.timeout = 15s});
    // The request must have reached the server before time passes, so that it is the missing
    // answer that runs into the limit.
    waitUntil([this] { return server.count("/echo") == 2; });
    clock.advance(15s);
    EXPECT_EQ(awaitFailure<NetworkError>(silent).kind, Kind::timeout);

    // The line break in the cookie is refused before a request goes out, and the untrusted
    // certificate below ends the connection before the upgrade is sent. The count therefore stays
    // at 2.
    awaitFailure(connectKivSocket(echoUrl(), {{"Cookie", "a\r\nX: 1"}}));
    const QUrl secure(server.listen({.tls = Tls::FallbackOnly}).socketUrl("/echo"));
    const auto untrusted = awaitFailure<NetworkError>(connectKivSocket(secure, {}));
    EXPECT_EQ(server.count("/echo"), 2);
    // The same address opens once the client made for the certificate failure is used.
    await(connectKivSocket(secure, {}, {WindowsBootstrapTrust::httpClientForCertificateFailure(untrusted, clock)}));

    server.listener().stop();
    EXPECT_EQ(awaitFailure<NetworkError>(connectKivSocket(echoUrl(), {})).kind, Kind::socket);
}

TEST_F(KivSocketTest, AConnectionClosedWithoutAReplyToTheUpgradeIsARefusal) {
    server.script("/unanswered").cut().always();
    // Checked with and without TLS, because both must report the close as a refused upgrade and
    // not as a socket failure.
    for (const Tls tls : {Tls::None, Tls::Trusted}) {
        const QUrl url(server.listen({.tls = tls}).socketUrl("/unanswered"));
        const auto refusal = awaitFailure<NetworkError>(connectKivSocket(url, {}));
        EXPECT_EQ(refusal.kind, Kind::upgrade) << url.toString().toStdString();
        EXPECT_EQ(refusal.message(), "服务器没有应答连接升级便关闭了连接");
    }
}

TEST(OpeningHandshake, AcceptsOnlyTheReplyToItsOwnKey) {
    // Draws the example key of RFC 6455, whose accept value is known.
    struct SampleNonce final : Random {
        // Ignores the bound and hands out the text one character at a time; its 16 characters are
        // exactly the length of a WebSocket nonce.
        qint64 below(qint64) override { return "the sample nonce"[drawn++]; }
        int drawn = 0;
    } nonce;
    const OpeningHandshake handshake(QUrl("wss://[::1]:8443?k=1"), {}, nonce);
    // An address without a path asks for "/", and Host keeps the brackets of the IPv6 address and
    // the port.
    EXPECT_TRUE(handshake.request().startsWith("GET /?k=1 HTTP/1.1\r\nHost: [::1]:8443\r\n"));

    // Ends inside the accept header so that each case can complete it. The mixed case and the
    // unusual reason phrase must not matter.
    const QByteArray head = "HTTP/1.1 101 OK\r\nupgrade: WebSocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: ";
    QByteArray received = head + "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n";
    // The blank line is still missing, so the answer is "not yet", and the received bytes stay in
    // place for more to be added.
    EXPECT_FALSE(handshake.consumeReply(received));
    received += "\r\nframe";
    EXPECT_TRUE(handshake.consumeReply(received));
    // Only the head is taken out; bytes that came with it already belong to the first frame.
    EXPECT_EQ(received, "frame");

    // The last reply never reaches a blank line, so it has to be refused for its length or the
    // client would go on collecting it.
    const std::pair<QByteArray, QString> refusals[] = {
        {"HTTP/1.1 403 Forbidden\r\n\r\n", "服务器拒绝了连接升级（HTTP 403）"},
        {head + "other\r\n\r\n", "服务器没有确认连接升级"},
        {"SSH-2.0\r\n\r\n", "服务器对连接升级的应答无法识别"},
        {head + QByteArray(20'000, 'x'), "服务器对连接升级的应答过长"},
    };
    // Copied for each round, because consumeReply may change the buffer it is given.
    for (auto [reply, message] : refusals) {
        try {
            handshake.consumeReply(reply);
            ADD_FAILURE() << "accepted " << reply.left(40).toStdString();
        } catch (const NetworkError& refusal) {
            EXPECT_EQ(refusal.message(), message);
            EXPECT_EQ(failureTypeName(refusal), "WebSocketException");
        }
    }
}

} // namespace
} // namespace quorvia::testing
