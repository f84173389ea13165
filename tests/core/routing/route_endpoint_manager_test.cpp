/*
 * Checks how the route manager chooses a server route, leaves a failing one and handles paused,
 * older or overlapping configurations. Three listeners on separate loopback addresses stand for
 * routes a, b and c; the fixture joins a real client to the manager and notes each announced
 * change as generation and route. Tests script health probes and API replies, move the fake clock
 * to space failures, then compare the announcements, the log, the stored values and the listener
 * that got the next call. Most start with apply(), which makes a the active route.
 */
#include "core/routing/route_endpoint_manager.h"
#include "support/core/test_client.h"
#include "support/core/unwritable_preferences.h"
#include "support/fake_clock.h"
#include "support/held_workers.h"
#include "support/services/recorded_log.h"
#include "support/standin/test_server.h"
#include "support/waiting.h"

#include <gmock/gmock.h>

#include <optional>

namespace quorvia::testing {
namespace {

using standin::Listener;
using standin::Reply;
using ::testing::ElementsAre;

KivRouteEndpoint routeTo(const Listener& listener, const QString& id, qint64 priority) {
    return {.routeId = id,
            .apiUrl = listener.url(),
            .resourceUrl = listener.url(),
            .priority = priority,
            .healthUrl = listener.healthUrl()};
}

class RouteManagerTest : public ::testing::Test {
protected:
    RouteManagerTest() {
        client.api->setRouteManager(manager);
        // Generations count announced changes, so "2:c" is the second change and leads to c. A
        // missing route means that all are paused.
        manager->addActivationListener(&listener, [this](int generation, const auto& route) {
            announced.append(QString::number(generation) + ':' + (route ? route->routeId : "paused"));
        });
        server.router().openApi().post("/ping", [](const standin::Call&) { return Reply::ok(); });
    }

    Task<> apply() { return manager->applyConfigurationWithInitialProbe(configuration, {}); }
    Task<Json> call() { return client.api->postForm("/ping"); }
    void failCalls(int count) {
        for (int made = 0; made < count; ++made) {
            // Failures at the same instant do not add up, so the clock moves before each call.
            // Every call made here has to fail, the one that sets off a switch included.
            clock.advance(5s);
            awaitFailure<ApiException>(call());
        }
    }

    FakeClock clock;
    TestServer server;
    TestClient client{server};
    RecordedLog log;
    Listener& a = server.listen({.host = "127.0.0.2"});
    Listener& b = server.listen({.host = "127.0.0.3"});
    Listener& c = server.listen({.host = "127.0.0.4", .tls = standin::Tls::FallbackOnly});
    // Uses a, b and c, so they must be declared first. With all three healthy, the lowest priority
    // number wins.
    KivRouteConfiguration configuration{.enterpriseId = "acme",
                                        .version = 5,
                                        .routes = {routeTo(a, "a", 10), routeTo(b, "b", 20), routeTo(c, "c", 30)}};
    // Built from the client's API and store, so it has to come after the client.
    std::shared_ptr<KivRouteEndpointManager> manager =
        std::make_shared<KivRouteEndpointManager>(client.api, client.store);
    QObject listener;
    QStringList announced;
};

TEST_F(RouteManagerTest, PicksAHealthyEligibleRoute) {
    // At 0 percent b is no candidate, as the logged list shows; a fails its probe, which leaves c.
    configuration.routes[1].grayPercent = 0;
    server.script("/health").on(a).reply(Reply::raw(500));
    await(apply());

    EXPECT_THAT(announced, ElementsAre("1:c"));
    EXPECT_EQ(client.api->apiBaseUrl(), c.url());
    EXPECT_EQ(await(client.store->readString("kiv.route.config.v2")), configuration.encode());
    EXPECT_EQ(log.milestones("route_initial_probe_started").value(0)["details"]["candidateRouteIds"],
              json(R"(["a","c"])"));
    EXPECT_EQ(server.lastRequest("/health").header("Cache-Control"), "no-cache");

    await(apply());
    EXPECT_THAT(announced, ElementsAre("1:c")) << "the route used last wins, and is not announced again";
}

TEST_F(RouteManagerTest, PausesWhenNoRouteAnswersWithinFourSeconds) {
    configuration.routes.push_back(routeTo(server.listener(), "fourth", 40));
    const standin::Script& silence = server.script("/health").hold().always();
    const Task<> applying = apply();
    // Only three of the four routes are probed. All three must be held before the clock moves, or
    // a probe that starts later would not have used up its four seconds.
    waitUntil([&] { return silence.waiting() == 3; });
    clock.advance(4s);
    await(applying);

    EXPECT_THAT(announced, ElementsAre("1:paused"));
    EXPECT_TRUE(log.milestones("route_initial_probe_finished").isEmpty());
    EXPECT_EQ(log.milestones("route_initial_selected").value(0)["details"]["reason"], "no_healthy_route");
    // The client paused the routes, not the enterprise: the words send the user to the network.
    EXPECT_EQ(awaitFailure<ApiException>(call()).message(), "服务器连接失败，请检查网络后重试");

    // A configuration without routes is a pause by the enterprise, so the same failed call now has
    // other words.
    await(manager->applyConfiguration({.enterpriseId = "acme", .version = 6}));
    EXPECT_EQ(awaitFailure<ApiException>(call()).message(), "企业线路已全部暂停，请等待管理员恢复");
    EXPECT_EQ(log.events("all_routes_paused").size(), 2);
}

TEST_F(RouteManagerTest, FailsOverAfterThreeSpacedApiFailures) {
    await(apply());
    server.script("/ping").on(a).reply(Reply::raw(503)).always();
    // With b silent, the switch has to pass over the next route by priority and reach c.
    b.stop();
    failCalls(2);
    // The clock has not moved since the last failure, so this third one does not count and a stays
    // active.
    awaitFailure<ApiException>(call());
    EXPECT_THAT(announced, ElementsAre("1:a"));

    failCalls(1);
    EXPECT_THAT(announced, ElementsAre("1:a", "2:c"));
    await(call());
    EXPECT_EQ(server.lastRequest("/ping").listener, &c);
    EXPECT_EQ(log.events("activated").last()["details"]["reason"], "http_503");
    EXPECT_EQ(await(client.store->readString("kiv.route.activeId.v2")), "c");
}

// The socket must follow the calls to another route at once, and a slow disk must not hold it back: the change is
// told while it is still being written.
TEST_F(RouteManagerTest, AChangeOfRouteIsToldBeforeItIsOnDisk) {
    await(apply());
    server.script("/ping").on(a).reply(Reply::raw(503)).always();
    b.stop();
    failCalls(2);
    clock.advance(5s);
    // Taken only now, so the earlier steps ran with free workers; the optional lets the test
    // release them midway.
    std::optional<HeldWorkers> held(std::in_place);
    const Task<Json> third = call();
    waitUntil([this] { return client.api->apiBaseUrl() == c.url(); });
    const Task<> written = client.store->flush();

    // If the write were already done, the announcement below would prove nothing about the order.
    EXPECT_FALSE(written.isDone()) << "the write was not held";
    EXPECT_THAT(announced, ElementsAre("1:a", "2:c"));
    // The workers go free before the call and the write are awaited, so that neither await depends
    // on a blocked worker.
    held.reset();
    awaitFailure<ApiException>(third);
    await(written);
    EXPECT_EQ(await(client.store->readString("kiv.route.activeId.v2")), "c");
}

// The preferences' copy of a route only names the one to try first at the next start; on a full disk every new route
// still takes effect, after a probe or without one, and so does a pause.
TEST_F(RouteManagerTest, ARouteTakesEffectWhenItsCopyCannotBeWritten) {
    // The device id is fetched while the preferences can still be written; from the next line to
    // the end of the test they cannot.
    await(client.api->stableDeviceId());
    const UnwritablePreferences full;
    await(apply());
    await(call());
    EXPECT_EQ(server.lastRequest("/ping").listener, &a);

    const KivRouteConfiguration moved{.enterpriseId = "acme", .version = 6, .routes = {routeTo(b, "b", 1)}};
    await(manager->applyConfiguration(moved));
    await(call());
    EXPECT_EQ(server.lastRequest("/ping").listener, &b);
    await(manager->applyConfiguration({.enterpriseId = "acme", .version = 7}));
    EXPECT_EQ(awaitFailure<ApiException>(call()).message(), "企业线路已全部暂停，请等待管理员恢复");
    EXPECT_THAT(announced, ElementsAre("1:a", "2:b", "3:paused"));
    EXPECT_FALSE(log.events("local_cache_write_failed").isEmpty());
}

TEST_F(RouteManagerTest, StaysOnApiFailuresDuringACall) {
    await(apply());
    a.stop();
    manager->setCallActiveCheck([] { return true; });
    // The third failure would switch, but the active call defers it, which is logged once.
    failCalls(3);
    EXPECT_EQ(log.events("api_switch_deferred_active_call").size(), 1);

    manager->setCallActiveCheck({});
    // The count starts again after the deferral: two more failures change nothing, and only the
    // third leads to b.
    failCalls(2);
    EXPECT_THAT(announced, ElementsAre("1:a"));
    failCalls(1);
    EXPECT_THAT(announced, ElementsAre("1:a", "2:b"));
}

TEST_F(RouteManagerTest, FailsOverAfterTwoWebSocketFailuresEvenDuringACall) {
    await(apply());
    manager->setCallActiveCheck([] { return true; });
    const auto fail = [this] {
        clock.advance(2500ms);
        return manager->markWebSocketFailure("websocket_closed");
    };
    EXPECT_FALSE(await(fail()));
    // A success wipes the first failure, so the next one is again only a suspicion. That is why
    // two suspicions are logged below.
    manager->markWebSocketSuccess();
    EXPECT_FALSE(await(fail()));

    const Task<bool> confirmed = fail();
    // Reported while the switch is still running, this failure shares its result: both return
    // true, but only one change is announced.
    const Task<bool> meanwhile = manager->markTransportFailure("SocketException");
    EXPECT_TRUE(await(confirmed) && await(meanwhile));
    EXPECT_THAT(announced, ElementsAre("1:a", "2:b"));
    EXPECT_EQ(log.events("failure_suspected").size(), 2);
    // The route just left rests for 300,000 ms, five minutes, from the moment of the switch; the
    // clock has not moved since.
    EXPECT_EQ(manager->selector().health("a").cooldownUntilMilliseconds, clock.nowMs() + 300'000);
}

TEST_F(RouteManagerTest, KeepsTheFailedRouteWhenTheOthersStallTheirProbes) {
    await(apply());
    // Each probe gets one byte and then nothing, so a reply that has begun does not yet make a
    // route healthy.
    server.script("/health").holdBody(1).always();
    await(manager->markWebSocketFailure("websocket_error"));
    clock.advance(2s);
    const Task<bool> switched = manager->markWebSocketFailure("websocket_error");
    // Three probes came from apply(), and two more go to b and c. Both must have reached the
    // server before the clock runs them out.
    waitUntil([this] { return server.count("/health") == 5; });
    clock.advanceUntil([&] { return switched.isDone(); }, 1s);

    // With no healthy route to go to, staying on a is better than a pause.
    EXPECT_FALSE(await(switched));
    EXPECT_THAT(announced, ElementsAre("1:a"));
}

TEST_F(RouteManagerTest, OnlyTheActiveHostsRepliesCount) {
    await(apply());
    await(manager->onApiResponse(QUrl(b.url()), 503, 1));
    await(manager->onApiException(QUrl(b.url()), "SocketException"));
    // Unlike 503, a 500 from the active host is not counted as a route failure.
    await(manager->onApiResponse(QUrl(a.url()), 500, 1));
    EXPECT_EQ(manager->selector().health("a").consecutiveFailures, 0);

    // A 404 still proves that the route answers, so its time counts. The average is exactly 3500,
    // so the 1 ms of the 500 before is not in it.
    await(manager->onApiResponse(QUrl(a.url()), 404, 3500));
    EXPECT_EQ(manager->selector().health("a").ewmaLatencyMs, 3500);
    EXPECT_EQ(log.events("api_degraded_but_sticky").size(), 1);
}

TEST_F(RouteManagerTest, RefusesCallsWhileAllRoutesArePausedAndIgnoresOlderConfigurations) {
    await(apply());
    const KivRouteConfiguration paused{.enterpriseId = "acme", .version = 6};
    // The fallback offered here is not used: a pause holds even though b could be reached.
    await(manager->applyConfigurationWithInitialProbe(paused, routeTo(b, "legacy-core", 1)));
    // The same version again is neither announced nor logged as stale; only version 5 after it is.
    await(manager->applyConfiguration(paused));
    await(manager->applyConfiguration(configuration));

    EXPECT_EQ(awaitFailure<ApiException>(call()).message(), "企业线路已全部暂停，请等待管理员恢复");
    EXPECT_EQ(await(client.store->readString("kiv.route.activeId.v2")), std::nullopt);
    EXPECT_EQ(log.events("stale_config_ignored").size(), 1);

    // Routes come back only with a version above the paused one.
    configuration.version = 7;
    await(manager->applyConfiguration(configuration));
    await(call());
    EXPECT_THAT(announced, ElementsAre("1:a", "2:paused", "3:a"));
}

TEST_F(RouteManagerTest, OnlyTheNewestApplyTakesEffect) {
    standin::Script& probes = server.script("/health").hold().times(3);
    const Task<> older = apply();
    // The older apply must be in the middle of its probes when the newer one arrives, or the two
    // would not overlap.
    waitUntil([&] { return probes.waiting() == 3; });
    const KivRouteConfiguration newer{.enterpriseId = "other", .routes = {routeTo(b, "new", 1)}};
    await(manager->applyConfiguration(newer));
    // The old probes now succeed, but their result comes too late: neither the active route nor
    // the stored configuration may change.
    probes.release();
    await(older);

    EXPECT_THAT(announced, ElementsAre("1:new"));
    EXPECT_EQ(await(client.store->readString("kiv.route.config.v2")), newer.encode());
}

TEST_F(RouteManagerTest, ALegacyConfigurationGainsTheFallbackUnlessItListsItsServer) {
    configuration.protocolVersion = 1;
    configuration.routes.resize(1);
    // The fallback has another id but the same server as a, so it is not added and one route
    // remains.
    await(manager->applyConfigurationWithInitialProbe(configuration, routeTo(a, "legacy-core", 99)));
    EXPECT_EQ(manager->selector().configuration()->routes.size(), 1);

    // Now the fallback names b, a server not in the list, so it is added and takes over from the
    // stopped a.
    a.stop();
    await(manager->applyConfigurationWithInitialProbe(
        configuration, {.routeId = "legacy-core", .apiUrl = b.url(), .resourceUrl = b.url()}));
    EXPECT_THAT(announced, ElementsAre("1:a", "2:legacy-core"));
}

} // namespace
} // namespace quorvia::testing
