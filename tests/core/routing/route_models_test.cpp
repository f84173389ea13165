#include "core/routing/route_models.h"
#include "core/routing/route_selector.h"
#include "support/fake_clock.h"
#include "support/printers.h"

#include <gmock/gmock.h>

namespace quorvia::testing {
namespace {

QString idsOf(const std::vector<KivRouteEndpoint>& routes) {
    QStringList ids;
    for (const KivRouteEndpoint& route : routes) {
        ids.append(route.routeId);
    }
    return ids.join(' ');
}

KivRouteEndpoint route(const QString& id, qint64 priority = 100, qint64 weight = 100) {
    return {.routeId = id,
            .apiUrl = "https://a.example",
            .resourceUrl = "https://r.example",
            .priority = priority,
            .weight = weight};
}

TEST(RouteModels, ReadsARouteLenientlyAndStoresItWhole) {
    const auto read = KivRouteEndpoint::fromJson(json(R"({"id": null, "routeId": 7, "name": "null",
        "apiUrl": "HTTPS://A.example:443/", "uploadUrl": "https://r.example", "wsUrl": "https://no.example",
        "priority": 3.0, "weight": " 5 ", "enabled": "maybe", "grayPercent": 150, "status": "Active"})"));
    EXPECT_EQ(read, route("7", 100, 5));

    const KivRouteConfiguration configuration{"acme", 3, 90, 2, {read, {.enabled = false}}, 1234, true};
    EXPECT_EQ(KivRouteConfiguration::fromJson(Json::parse(configuration.encode())), configuration);
}

TEST(RouteModels, PicksTheListOfAnEnterpriseReply) {
    struct Case {
        QByteArray reply;
        QString ids;
        int version;
        int ttlSeconds;
        bool paused = false;
    };
    const Case cases[] = {
        {R"({"pcRouteVersion": 3, "pcRoutes": [{"id": "pc", @}], "pcRouteTtlSeconds": 5, "routes": []})", "pc", 3, 60},
        {R"({"pcRoutes": [], "routeVersion": 2, "ttlSeconds": 1000000,
             "routes": [{@}, 1, {"id": "off", "enabled": "off", @}, {"id": "a", @}]})",
         "a", 2, 86'400},
        {R"({"pcRouteVersion": 3, "pcRoutes": []})", "", 3, 600, true},
        {R"({"pcRouteVersion": 3, "pcRoutes": [], "pcRouteProtocolVersion": 1})", "legacy-primary", 3, 600},
        {R"({"pcRouteVersion": 3, "pcRoutes": [{"id": "broken"}]})", "legacy-primary", 3, 600},
    };
    for (Case expected : cases) {
        SCOPED_TRACE(expected.reply.toStdString());
        expected.reply.replace("@", R"("apiUrl": "https://a.example", "resUrl": "https://r.example")");
        const auto read = KivRouteConfiguration::fromEnterpriseJson(Json::parse(expected.reply),
                                                                    {"acme", "https://a.example", "https://r.example"});
        EXPECT_EQ(idsOf(read.routes), expected.ids);
        EXPECT_EQ(read.version, expected.version);
        EXPECT_EQ(read.ttlSeconds, expected.ttlSeconds);
        EXPECT_EQ(read.isExplicitlyPaused(), expected.paused);
    }
    EXPECT_TRUE(KivRouteConfiguration::fromEnterpriseJson({}, {"acme", "https://a.example"}).routes.empty());
}

TEST(RouteModels, ExpiresAfterItsTimeToLive) {
    FakeClock clock;
    const auto configuration = KivRouteConfiguration::fromEnterpriseJson({}, {});
    clock.advance(600s);
    EXPECT_FALSE(configuration.isExpired());
    clock.advance(1ms);
    EXPECT_TRUE(configuration.isExpired());
    EXPECT_FALSE(KivRouteConfiguration().isExpired());
}

TEST(RouteModels, EligibilityFollowsTheVersionAndTheRolloutBucket) {
    const std::tuple<QString, QString, int> versions[] = {
        {"3.3.156+39960", "3.3.156", 0}, {"2.0", "2.0.0", 0}, {"1.2.3-beta", "1.2.3", 0},
        {"1.10.0", "1.9.9", 1},          {"", "0.0.1", -1},   {"3.3.156", "3.3.156.1", -1},
    };
    for (const auto& [a, b, order] : versions) {
        EXPECT_EQ(compareSemanticVersions(a, b), order) << a.toStdString();
    }
    EXPECT_EQ(stableRolloutBucket("abc"), 31);
    EXPECT_EQ(stableRolloutBucket(""), 61);

    KivRouteEndpoint gray = route("r");
    gray.grayPercent = stableRolloutBucket("device:r");
    EXPECT_FALSE(gray.eligibleFor("3.0.0", "device"));
    ++gray.grayPercent;
    EXPECT_TRUE(gray.eligibleFor("3.0.0", "device"));
    EXPECT_FALSE(gray.eligibleFor("1.9.9", "device"));
}

TEST(RouteSelector, OrdersByPriorityLatencyWeightAndId) {
    KivRouteSelector selector;
    selector.recordSuccess("measured", 500, 1);
    selector.applyConfiguration({.routes = {route("last", 20), route("measured", 10, 900), route("b", 10),
                                            route("a", 10), route("heavy", 10, 200), route("current", 1)}},
                                {});
    EXPECT_EQ(idsOf(selector.candidates(0)), "heavy a b measured last");
}

TEST(RouteSelector, PrefersTheCurrentRouteThenTheStoredOne) {
    KivRouteSelector selector;
    KivRouteEndpoint future = route("future", 0);
    future.minClientVersion = "9.0";
    const auto currentAfter = [&](std::vector<KivRouteEndpoint> routes, const QString& stored) {
        selector.applyConfiguration({.routes = std::move(routes)}, stored);
        return selector.currentRoute().value_or(KivRouteEndpoint()).routeId;
    };
    EXPECT_EQ(currentAfter({future, route("a")}, "future"), "a");
    EXPECT_FALSE(selector.switchTo("future"));
    EXPECT_EQ(currentAfter({route("b", 1), route("a")}, "b"), "a");
    EXPECT_EQ(currentAfter({route("b", 1), route("c")}, "c"), "c");
    EXPECT_EQ(currentAfter({future}, "c"), "");
}

TEST(RouteSelector, ConfirmsThreeSpacedFailuresAndCoolsDown) {
    KivRouteSelector selector;
    selector.applyConfiguration({.routes = {route("a"), route("b")}}, {});
    for (const qint64 time : {1000, 3000, 7000}) {
        EXPECT_FALSE(selector.recordFailure("b", time));
    }
    EXPECT_TRUE(selector.recordFailure("b", 13'000));
    EXPECT_EQ(idsOf(selector.candidates(312'999)), "");
    EXPECT_EQ(idsOf(selector.candidates(312'999, KivRouteSelector::CoolingDown::included)), "b");
    EXPECT_EQ(idsOf(selector.candidates(313'000)), "b");

    for (const qint64 latency : {200, 100, 0}) {
        selector.recordSuccess("b", latency, 14'000);
    }
    EXPECT_FALSE(selector.recordFailure("b", 15'000));
    EXPECT_EQ(selector.health("b").toJson(), json(R"({"consecutiveFailures": 0, "ewmaLatencyMs": 170.0,
        "lastSuccessAtMilliseconds": 14000, "lastFailureAtMilliseconds": 13000, "cooldownUntilMilliseconds": 0})"));
}

TEST(FailureGate, ConfirmsTwoSpacedFailuresOfOneRoute) {
    FailureGate gate;
    EXPECT_FALSE(gate.record("a", 10'000));
    EXPECT_FALSE(gate.record("a", 11'500));
    EXPECT_TRUE(gate.record("a", 12'500));
    EXPECT_FALSE(gate.record("b", 20'000));
}

} // namespace
} // namespace quorvia::testing
