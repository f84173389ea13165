#include "core/routing/route_endpoint_manager.h"
#include "features/chat/data/im/im_server.h"
#include "features/chat/data/im/kiv_im_client.h"
#include "remote_fixture.h"

namespace quorvia::testing {
namespace {

TEST(ImPacket, ReadsFramesLeniently) {
    // Five digits make a frame: a blank rest, or JSON that is no object, reads as an empty body.
    // Four digits, no digits and JSON that breaks off are refused.
    EXPECT_EQ(ImPacket::tryParse("00600   ")->body, Json::object());
    EXPECT_EQ(ImPacket::tryParse("00603[1,2]")->body, Json::object());
    for (const char* frame : {"0060", "hello{}", "00603{\"a\":"}) {
        EXPECT_FALSE(ImPacket::tryParse(frame)) << frame;
    }

    // The length is given because the marker starts with a zero byte, at which a plain C string
    // would end.
    const QByteArray marker("\x00\x78", 2);
    const QByteArray gzip =
        QByteArray::fromHex("1f8b08000000000000033330303330ae564a56b2527ab277c1d3a57b956a01de27958b13000000");
    EXPECT_EQ(decodeImWebSocketPayload(marker + gzip), R"(00603{"c":"你好"})");
    EXPECT_FALSE(ImPacket::tryParse(decodeImWebSocketPayload(marker + gzip.chopped(3))));
    EXPECT_EQ(decodeImWebSocketPayload(QByteArray("a\xFF")), "a\uFFFD");
}

TEST(ImPacket, WritesEveryBodyInOrder) {
    const ImTarget group{"-1024", true};
    const ImTarget single{"55"};
    // The ids to mention are trimmed and lose blanks and repeats, so that these four go out as
    // 7,9. A group takes command 606 and the g key; a single chat takes 602 and drops the
    // mentions.
    const OutgoingText message{"hi", {" 7", "7", "", "9"}, " c1 ", KivQuoteInfo{"3", "old", 1, "陈远"}};
    const std::pair<ImPacket, const char*> cases[] = {
        {packets::heartbeat(), "00001{}"},
        {packets::text(group, message),
         R"(00606{"chatlinkid":"-1024","c":"hi","clientmsgid":"c1","g":"1024","at":"7,9",)"
         R"("quotemid":"3","quotemsgcontent":"old","quotemsgtype":1,"quotesrcnick":"陈远"})"},
        {packets::text(single, {"hi", {"7"}}), R"(00602{"chatlinkid":"55","c":"hi"})"},
        {packets::card(group, "8", 2), R"(00606{"chatlinkid":"-1024","cardid":"8","cardtype":2,"g":"1024"})"},
        {packets::history(single, {.forward = true}),
         R"(00604{"chatlinkid":"55","forward":true,"pageSize":20,"pagesize":20})"},
        {packets::history(group, {"1", "2", true, "r", "e"}),
         R"(00620{"chatlinkid":"-1024","startmid":"1","endmid":"2","aftermid":"2","forward":true,)"
         R"("knownrevision":"r","cacheepoch":"e","pageSize":20,"pagesize":20})"},
        {packets::callInvite("123", KivCallType::video), R"(00800{"touid":123,"type":2})"},
        {packets::callInvite("x", KivCallType::audio), R"(00800{"touid":"x","type":1})"},
        {packets::callReply("c", CallReply::declined, ""), R"(00802{"id":"c","result":2,"reason":""})"},
        {packets::callOffer("c", "room"), R"(00804{"id":"c","sdp":{"sdp":"room","type":"offer"}})"},
        {packets::callAnswer("c", "room"), R"(00806{"id":"c","sdp":{"sdp":"room","type":"answer"}})"},
        {packets::callEnd("c"), R"(00812{"id":"c","hanguptype":1})"},
        {packets::callCancel(), "00814{}"},
    };
    for (const auto& [packet, frame] : cases) {
        EXPECT_EQ(packet.encode(), frame);
    }
}

TEST(ImServer, GivesTheAddressAndTheHeartbeat) {
    // The fields may sit under data or at the top level. The number 1 for ssl gives wss, the text
    // true gives ws. Without a timeout the heartbeat is 7.5 s; a timeout of 60000 gives 10 s.
    const ImServer secure = ImServer::fromLookup(json(R"({"data": {"ip": "10.0.0.5", "port": 9326, "ssl": 1}})"));
    EXPECT_EQ(secure.base, "wss://10.0.0.5:9326");
    EXPECT_EQ(secure.heartbeatInterval, 7500ms);
    const ImServer plain = ImServer::fromLookup(json(R"({"ip": "im.example.com", "ssl": "true", "timeout": 60000})"));
    EXPECT_EQ(plain.base, "ws://im.example.com");
    EXPECT_EQ(plain.heartbeatInterval, 10s);

    const KivRouteEndpoint route{.routeId = "r1", .name = "A", .wsUrl = "wss://im.example.com/ws?app=0&x=1"};
    // The route's own app=0 becomes app=1, while its x=1 stays. The plus in s+1 goes out as %2B,
    // since form decoding turns a bare plus into a space. The 5 and the 2 join as 5-2.
    EXPECT_EQ(imSocketUrl(*ImServer::ofRoute(route), {"s+1", "", "d", 5, 2, 3, route, "boot"}).toEncoded(),
              "wss://im.example.com/ws?app=1&x=1&wx=1&devicetype=7&tio_session=s%2B1&frompath=%2Fhome&kivdeviceid=d"
              "&kivconnectionid=5-2&kivconnectionepoch=5&kivroutegeneration=3&kivrouteid=r1&kivroutename=A"
              "&kivroutehost=im.example.com&kivbootstraphost=boot&kivplatform=windows");
}

class ImClientTest : public RemoteTest {
protected:
    ~ImClientTest() override {
        // One test gives the client up itself, so the pointer may be null. The client's callbacks
        // point into this fixture, so it is disposed before the members go.
        if (im) {
            im->dispose();
        }
    }

    /// Puts a configuration of one route, or of none, into force.
    void activate(const standin::Listener* listener) {
        KivRouteConfiguration configuration{
            .enterpriseId = "acme", .version = ++_version, .requiresDedicatedSnapshot = true};
        if (listener) {
            configuration.routes = {{.routeId = listener->host(),
                                     .apiUrl = listener->url(),
                                     .resourceUrl = listener->url(),
                                     .wsUrl = listener->socketUrl("/im")}};
        }
        await(routes->applyConfiguration(configuration));
    }
    standin::Socket& awaitSocket(std::size_t number) {
        // Counts from 1 and over closed sockets too: after the first one is cut, the next is
        // number 2.
        waitUntil([&] { return server.sockets().size() >= number && server.sockets()[number - 1]->isOpen(); });
        return *server.sockets()[number - 1];
    }
    void awaitEvent(const QString& event) {
        // An event that is already in the list ends the wait at once, so a test clears the list
        // before it waits for a later one of the same name.
        waitUntil([&] { return events.contains(event); });
    }
    static QStringList framesOf(const standin::Socket& socket, qsizetype count) {
        waitUntil([&] { return socket.received().size() >= count; });
        QStringList frames;
        for (const standin::SocketMessage& message : socket.received()) {
            frames.append(message.bytes);
        }
        return frames;
    }

    /// Statuses, and the commands of packets.
    QStringList events;
    // Runs after the packet is logged, so that a handler which disposes of the client still leaves
    // its last event in the list.
    std::function<void()> afterPacket = [] {};
    std::shared_ptr<KivRouteEndpointManager> routes =
        std::make_shared<KivRouteEndpointManager>(client.api, client.store);
    std::shared_ptr<KivImClient> im = std::make_shared<KivImClient>(KivImClient::Setup{
        .api = client.api,
        .repository = repository,
        .routes = routes,
        .onPacket =
            [this](const ImPacket& packet) {
                events << QString::number(packet.command);
                afterPacket();
            },
        .onStatus = [this](ImStatus status) { events << imStatusText(status); },
    });

private:
    int _version = 0;
};

TEST_F(ImClientTest, IsAdmittedAndGetsEarlyPacketsFirstWithGarbageSkipped) {
    const RecoveryAdmission admission = await(repository->configuration().requestRecoveryAdmission());
    EXPECT_TRUE(admission.granted);
    EXPECT_THROW(im->sendCallCancel(), ApiException);

    // With the automatic greeting off, the test decides when the handshake, 00600, arrives and can
    // send packets ahead of it. Both connects must share one attempt, hence one socket.
    chat.gateway.greets = false;
    const Task<> first = im->connect();
    const Task<> second = im->connect();
    standin::Socket& socket = awaitSocket(1);
    for (const char* frame : {"00901{}", "junk", "00902", "00600{}", "00903{", "00600{}", "00904{}"}) {
        socket.sendText(frame);
    }
    await(whenAll(first, second));
    awaitEvent("904");
    // 901 and 902 came before the handshake and are reported ahead of connected, 902 even without
    // a body. The junk and the broken 903 leave no trace, and the second handshake does not report
    // connected again.
    EXPECT_THAT(events, ElementsAre("connecting", "901", "902", "connected", "904"));
    EXPECT_THAT(server.sockets(), SizeIs(1));
    EXPECT_EQ(server.lastRequest("/im/imserver").query["p_is_qt"], "0");

    clock.advance(7500ms);
    EXPECT_THAT(framesOf(socket, 2), ElementsAre("00001{}", "00001{}"));
    await(repository->configuration().completeRecoveryAdmission(admission.ticket));
    EXPECT_THAT(chat.admission.openTickets, IsEmpty());
}

TEST_F(ImClientTest, ExchangesMessagesAndEntersItsConversationAgainAfterAReconnect) {
    const QString link = chat.linkId(me, toUser(peer));
    await(im->connect());
    im->sendText({link}, {.text = "你好"});
    awaitEvent("603");
    im->requestMessages({link});
    awaitEvent("605");
    EXPECT_EQ(chat.messages(peer, toUser(me)).back().content, "你好");

    events.clear();
    chat.socketOf(me).cut();
    awaitEvent("closed");
    await(im->connect());
    EXPECT_EQ(events.count("closed"), 1);
    // The test asked for nothing on this socket: the client itself remembers the conversation and
    // enters it again.
    EXPECT_THAT(framesOf(awaitSocket(2), 2), ElementsAre(R"(00710{"chatlinkid":")" + link + R"(","oper":1})",
                                                         R"(00708{"chatlinkid":")" + link + R"("})"));
}

TEST_F(ImClientTest, HandsOverToANewRouteWithoutAGapAndStopsWhenAllArePaused) {
    activate(&server.listener());
    awaitEvent("connected");
    EXPECT_EQ(server.count("/im/imserver"), 0);

    events.clear();
    // Holds the handover open: until the new socket is greeted, the old one still delivers packets
    // and the client counts as connected.
    chat.gateway.greets = false;
    activate(&server.addRoute({.host = "127.0.0.2", .tls = standin::Tls::FallbackOnly}));
    standin::Socket& next = awaitSocket(2);
    standin::Socket& previous = *server.sockets().front();
    previous.sendText("00901{}");
    awaitEvent("901");
    EXPECT_TRUE(im->isConnected());
    chat.gateway.greet(next);
    waitUntil([&] { return !previous.isOpen(); });
    EXPECT_EQ(previous.closeReason(), "route switched");

    activate(nullptr);
    waitUntil([&] { return !next.isOpen(); });
    // Neither connecting nor closed: the owner sees a handover as one more connected, and the loss
    // of all routes as paused.
    EXPECT_THAT(events, ElementsAre("901", "connected", "paused"));
}

TEST_F(ImClientTest, WaitsBeforeRepeatingAFailedHandover) {
    activate(&server.listener());
    awaitEvent("connected");
    const standin::Script& refusal = server.script("/im").reply(Reply::rateLimited(1));
    activate(&server.addRoute({.host = "127.0.0.2"}));
    waitUntil([&] { return refusal.hits() == 1; });

    const Duration start = clock.elapsed();
    clock.advanceUntil([&] { return events.count("connected") == 2; });
    EXPECT_GE(clock.elapsed() - start, 4s);
    EXPECT_EQ(server.count("/im"), 3);
}

TEST_F(ImClientTest, RepeatsAHandoverThatFailedWithoutAReasonNoSoonerThanASecondLater) {
    activate(&server.listener());
    awaitEvent("connected");
    const standin::Script& broken = server.script("/im").reply(Reply::raw(500)).times(3);
    activate(&server.addRoute({.host = "127.0.0.2"}));
    waitUntil([&] { return broken.hits() == 1; });

    // Read after the first of three failures, each followed by at least 1 s of waiting, which
    // makes 3 s. The requests are 1 for the first route, 3 that fail and 1 that opens, so 5.
    const Duration start = clock.elapsed();
    clock.advanceUntil([&] { return events.count("connected") == 2; });
    EXPECT_GE(clock.elapsed() - start, 3s);
    EXPECT_EQ(server.count("/im"), 5);
}

TEST_F(ImClientTest, ReportsTheLossWhenTheNewSocketEndsWithItsHandshake) {
    activate(&server.listener());
    awaitEvent("connected");
    chat.gateway.greets = false;
    activate(&server.addRoute({.host = "127.0.0.2"}));
    standin::Socket& next = awaitSocket(2);
    // The greeting completes the handover, so the end of this socket right after it is a loss of
    // the connection.
    chat.gateway.greet(next);
    next.close();
    awaitEvent("closed");
    EXPECT_FALSE(im->isConnected());
}

TEST_F(ImClientTest, DoesNotLeaveItsOwnerWaitingForAnAttemptThatARouteStarted) {
    server.script("/im").reply(Reply::notFound());
    activate(&server.listener());
    // Nobody awaits a connect here, so the failure has to arrive as a status.
    awaitEvent("closed");
    EXPECT_THAT(events, ElementsAre("connecting", "closed"));

    // An owner that closed the client itself is told nothing.
    events.clear();
    chat.gateway.greets = false;
    activate(&server.addRoute({.host = "127.0.0.2"}));
    // Number 1, as the refused attempt never became a socket.
    standin::Socket& unwanted = awaitSocket(1);
    im->close();
    chat.gateway.greet(unwanted);
    waitUntil([&] { return !unwanted.isOpen(); });
    EXPECT_THAT(events, ElementsAre("connecting"));
}

TEST_F(ImClientTest, ExplainsEachWayThatConnectingFails) {
    server.script("/").reply(Reply::rateLimited(1));
    const auto busy = awaitFailure<ApiException>(im->connect());
    EXPECT_EQ(busy.message(), "服务器繁忙，正在排队重试");
    EXPECT_EQ(busy.retryAfter, 4s);

    answer("/im/imserver", R"({"ip": ""})");
    EXPECT_EQ(awaitFailure(im->connect()).message(), "IM 服务地址为空");

    chat.gateway.greets = false;
    const Task<> closed = im->connect();
    awaitSocket(1).close();
    EXPECT_EQ(awaitFailure(closed).message(), "IM 连接在握手前已关闭");

    const Task<> silent = im->connect();
    awaitSocket(2);
    EXPECT_EQ(awaitFailure(passTime(silent)).message(), "IM 握手超时，请检查网络后重试");

    await(client.api->clearSession());
    answer("/im/imserver", R"({"ip": "127.0.0.1"})");
    EXPECT_EQ(awaitFailure(im->connect()).message(), "缺少 tio_session，请先登录");
    // Five connects, each with a task that carries its failure, so none reports closed as well.
    EXPECT_EQ(events, QStringList(5, "connecting"));
}

TEST_F(ImClientTest, OpensNoSocketForAConnectThatWasQueuedWhenItWasDisposed) {
    standin::Script& lookup = server.script("/im/imserver").hold();
    const Task<> running = im->connect();
    waitUntil([&] { return lookup.waiting() == 1; });
    activate(&server.listener());
    const Task<> queued = im->connect();
    im->dispose();
    lookup.release();
    await(whenAll(running, queued, im->connect()));
    EXPECT_THAT(server.sockets(), IsEmpty());
}

// As at a sign-out or at the end, when the client goes with its owner.
TEST_F(ImClientTest, SaysGoodbyeWhenDisposedEvenIfDroppedAtOnce) {
    await(im->connect());
    standin::Socket& socket = chat.socketOf(me);
    im->dispose();
    // The closing has to finish without the test's reference to the client.
    im.reset();
    waitUntil([&] { return !socket.isOpen(); });
    EXPECT_EQ(socket.closeCode(), 1000);
    EXPECT_EQ(socket.closeReason(), QString("client closed"));
}

TEST_F(ImClientTest, MayBeDisposedByItsPacketHandlerAfterALastSend) {
    await(im->connect());
    // The client is disposed of inside its own callback: the send just before must still reach the
    // server, and 902, right behind 901, must not be reported.
    afterPacket = [this] {
        im->sendCallCancel();
        im->dispose();
    };
    standin::Socket& socket = chat.socketOf(me);
    socket.sendText("00901{}");
    socket.sendText("00902{}");
    waitUntil([&] { return !socket.isOpen(); });
    EXPECT_THAT(events, ElementsAre("connecting", "connected", "901"));
    EXPECT_EQ(framesOf(socket, 2).back(), "00814{}");
}

} // namespace
} // namespace quorvia::testing
