#include "core/network/api_client.h"
#include "core/network/api_errors.h"
#include "support/core/test_client.h"
#include "support/fake_clock.h"
#include "support/services/recorded_log.h"
#include "support/standin/test_server.h"
#include "support/waiting.h"

#include <QNetworkProxy>

#include <gmock/gmock.h>

namespace quorvia::testing {
namespace {

using standin::Reply;
using standin::Tls;

class ApiClientTest : public ::testing::Test {
protected:
    FakeClock clock;
    TestServer server;
    TestClient client{server};
    ApiClient& api = *client.api;
};

TEST_F(ApiClientTest, PostsAFormWithTheClientHeaders) {
    server.script("/user/update.tio_x").reply(Reply::ok(7));

    const Json reply = await(api.postForm("user/update.tio_x", {{"nick", "林 晓+&="}, {"sign", ""}}, {{"q", "a+b"}}));

    EXPECT_EQ(reply["data"], 7);
    const standin::Request request = server.lastRequest("/user/update.tio_x");
    EXPECT_EQ(request.target, "/vuruv/user/update.tio_x?p_is_pc=1&q=a%2Bb");
    EXPECT_EQ(request.form, (standin::Fields{{"nick", "林 晓+&="}, {"sign", ""}}));
    const standin::Fields expected{
        {"Content-Type", "application/x-www-form-urlencoded"},
        {"Accept", "application/json"},
        {"tio-appversion", "3.3.156+39960"},
        {"tio-cid", "qt"},
        {"tio-client-source", "qt"},
        {"tio-client-platform", "desktop"},
        {"tio-deviceinfo", "Quorvia desktop"},
        {"tio-imei", await(api.stableDeviceId())},
    };
    for (const auto& [name, value] : expected.pairs()) {
        EXPECT_EQ(request.header(name), value);
    }
    EXPECT_FALSE(request.headers.contains("cookie"));

    server.script("/logout").reply(Reply::ok());
    await(api.postForm("/logout"));
    EXPECT_EQ(server.lastRequest("/logout").header("Content-Length"), "0");
}

TEST_F(ApiClientTest, ErrorStatusesReachTheCallerWithTheirBodies) {
    const std::pair<Reply, QString> cases[] = {
        {Reply::notSignedIn(), "登录状态已失效，请重新登录"},
        {Reply::raw(401).withHeader("WWW-Authenticate", "Basic realm=\"x\""), "登录状态已失效，请重新登录"},
        {Reply::rateLimited(3), "服务器繁忙，正在排队重试"},
        {Reply::busy(30), "服务器繁忙，正在排队重试"},
        {Reply::raw(500, "<html>oops</html>", "text/html"), "服务器连接失败，正在尝试重新连接"},
        {Reply::fail("group.not.exist").withStatus(400), "群组不存在"},
    };
    for (const auto& [reply, message] : cases) {
        server.script("/x").reply(reply);
        EXPECT_EQ(awaitFailure<ApiException>(api.postForm("/x", {{"a", 1}})).message(), message) << reply.status;
    }
    EXPECT_EQ(server.count("/x"), std::ssize(cases));
}

TEST_F(ApiClientTest, RepeatsAReadThatTimesOutAndLogsNoQueryValues) {
    const RecordedLog log;
    const standin::Script& silence = server.script("/chat/list").hold().times(2);
    server.script("/chat/list").reply(Reply::ok(1));

    const Task<Json> list = api.getJson("/chat/list", {.query = {{"code", "s3cret"}}});
    for (const int attempt : {1, 2}) {
        waitUntil([&] { return silence.hits() == attempt; });
        clock.advance(15s + attempt * 250ms - 1ms);
        EXPECT_EQ(log.events("http_get_retry").size(), attempt);
        EXPECT_EQ(server.count("/chat/list"), attempt);
        clock.advance(1ms);
    }

    EXPECT_EQ(await(list)["data"], 1);
    const QList<Json> events = log.events("GET /vuruv/chat/list");
    ASSERT_EQ(events.size(), 3);
    EXPECT_EQ(events[0]["result"], "error");
    EXPECT_EQ(events[0]["details"]["durationMs"], 15000);
    EXPECT_EQ(events[2]["details"],
              json(R"({"statusCode":200,"durationMs":0,"queryKeys":["p_is_pc","code"],"host":"127.0.0.1"})"));
    EXPECT_FALSE(Json::arrayOf(log.events()).encode().contains("s3cret"));

    server.script("/sys/errlog").reply(Reply::ok());
    await(api.postForm("/sys/errlog"));
    EXPECT_TRUE(log.events("POST /vuruv/sys/errlog").isEmpty());
}

TEST_F(ApiClientTest, GivesUpAfterThreeAttempts) {
    server.script("/x").reply(Reply::raw(502)).always();
    const Task<Json> call = api.getJson("/x", {.maximumAttempts = 9});
    clock.advanceUntil([&] { return call.isDone(); }, 50ms);
    EXPECT_TRUE(awaitFailure<ApiException>(call).recoverable);
    EXPECT_EQ(server.count("/x"), 3);
}

// The clock stands still, so a call that waited to try again would never end.
TEST_F(ApiClientTest, NeverRepeatsAThrottledReadARefusalOrAnAbsoluteAddress) {
    for (const Reply& reply : {Reply::rateLimited(3), Reply::busy(3), Reply::fail("不行")}) {
        server.script("/x").reply(reply);
        awaitFailure<ApiException>(api.getJson("/x"));
    }
    server.script("/x").reply(Reply::raw(502));
    awaitFailure<ApiException>(api.getJson({}, {.absoluteUri = QUrl(server.url("/x"))}));
    EXPECT_EQ(server.count("/x"), 4);
}

TEST_F(ApiClientTest, SendsAPostOnceWhenItsReplyIsLost) {
    server.script("/chat/send").reply(Reply::ok()).cutReply().always();
    for (const Form& fields : {Form{{"c", "你好"}}, Form{}}) {
        server.forgetRequests();
        EXPECT_EQ(awaitFailure<ApiException>(api.postForm("/chat/send", fields)).message(), kConnectionFailureMessage);
        EXPECT_EQ(server.count("/chat/send"), 1);
    }
}

TEST_F(ApiClientTest, SendsNothingWithoutAUsableBase) {
    const auto failure = [](const auto& task) { return awaitFailure<ApiException>(task).message(); };
    EXPECT_EQ(failure(api.configure("ftp://a.example")), "企业接口地址协议不受支持");
    EXPECT_EQ(failure(api.configure(server.url(), "ws://a.example")), "企业资源地址协议不受支持");

    await(client.store->remove("kiv.apiBaseUrl"));
    EXPECT_EQ(failure(api.getJson("/x")), "企业配置未完成");
    await(api.suspendRouting());
    EXPECT_EQ(failure(api.getJson("/x")), "企业线路已全部暂停，请等待管理员恢复");
    EXPECT_EQ(await(client.store->readString("kiv.resourceBaseUrl")), std::nullopt);
    EXPECT_EQ(server.count("/x"), 0);

    await(api.configure(server.url("/vuruv/")));
    server.script("/x").reply(Reply::ok());
    await(api.getJson("/x?a=1", {.query = {{"p_is_pc", 0}}}));
    EXPECT_EQ(server.lastRequest("/x").target, "/vuruv/x?a=1&p_is_pc=0");
}

TEST_F(ApiClientTest, ResolvesResourcesToHttpAddressesOnly) {
    await(api.configure("https://api.example", "https://res.example/files/"));
    await(api.configure("https://api2.example"));
    const std::pair<QString, std::optional<QString>> cases[] = {
        {" /upload/a.png ", "https://res.example/files/upload/a.png"},
        {"//upload/a.png", "https://res.example/files/upload/a.png"},
        {"///cdn.example/a.png", "https://res.example/files/cdn.example/a.png"},
        {"a b.png?v=2", "https://res.example/files/a%20b.png?v=2"},
        {"../up.png", "https://res.example/up.png"},
        {"HTTP://cdn.example:80/a.png", "HTTP://cdn.example:80/a.png"},
        {"https://cdn.example/a.png?v=2", std::nullopt},
        {"file:///C:/x.exe", std::nullopt},
        {"/file:///C:/x.exe", std::nullopt},
        {"C:\\x.exe", std::nullopt},
        {" ", std::nullopt},
    };
    for (const auto& [path, address] : cases) {
        EXPECT_EQ(api.resourceUrl(path), address) << path.toStdString();
    }
    await(api.suspendRouting());
    EXPECT_EQ(api.resourceUrl(" /a.png"), "/a.png");
}

TEST_F(ApiClientTest, ReplaysOnceAfterACertificateFailureAndKeepsTheFallback) {
    server.script("/x").reply(Reply::ok()).always();
    await(api.configure(server.listen({.tls = Tls::FallbackOnly}).url()));
    const MultipartUpload upload{.fieldName = "file", .fileBytes = "abc"};
    EXPECT_TRUE(awaitFailure<ApiException>(api.postMultipart("/x", upload)).recoverable);

    await(api.postForm("/x", {{"a", 1}}));
    EXPECT_EQ(server.count("/x"), 1);
    EXPECT_EQ(server.lastRequest("/x").form.text(), "a=1");
    await(api.postMultipart("/x", upload));

    await(api.configure(server.listen({.tls = Tls::Untrusted}).url()));
    EXPECT_TRUE(awaitFailure<ApiException>(api.postForm("/x")).recoverable);
    EXPECT_EQ(server.count("/x"), 2);
}

TEST_F(ApiClientTest, LoopbackBypassesTheProxy) {
    QNetworkProxy::setApplicationProxy({QNetworkProxy::HttpProxy, "127.0.0.1", 1});
    const auto restore = qScopeGuard([] { QNetworkProxy::setApplicationProxy({}); });
    server.script("/x").reply(Reply::ok(1));
    await(api.configure(server.listen({.host = "127.0.0.2"}).url()));
    EXPECT_EQ(await(api.postForm("/x"))["data"], 1);
}

} // namespace
} // namespace quorvia::testing
