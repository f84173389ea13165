#include "core/bootstrap/bootstrap_domain_manager.h"
#include "core/config/build_settings.h"
#include "standin/services/bootstrap.h"
#include "support/core/test_client.h"
#include "support/fake_clock.h"
#include "support/standin/test_server.h"
#include "support/waiting.h"

#include <gmock/gmock.h>

namespace quorvia::testing {
namespace {

using standin::Reply;
using ::testing::ElementsAre;

const QString kManifest = "/api/bootstrap/manifest";

// The members depend on each other in order: the client is built on the server, and the listeners
// must exist before the constructor can put their addresses into the settings. The manager comes
// last, through restart(), once those settings are in force.
class BootstrapTest : public ::testing::Test {
protected:
    BootstrapTest() {
        BuildSettings settings = BuildSettings::current();
        // The second base ends in a slash on purpose: the candidates are expected without it.
        settings.bootstrapBases = {first.url(), second.url("/")};
        BuildSettings::setCurrent(settings);
        restart();
    }

    // Acts as a new start of the program: the manager is new and knows only what the client's
    // store has kept.
    void restart() {
        client.restart();
        manager = std::make_shared<KivBootstrapDomainManager>(client.store, clock);
    }
    QStringList candidatesAfterRefresh() {
        await(manager->refreshManifest());
        return await(manager->candidateBaseUrls());
    }
    // Changes the payload before signing, so the signature is valid and only the changed field can
    // be at fault.
    QJsonObject signedWith(const QString& key, const QJsonValue& value) {
        QJsonObject payload = service.payload();
        payload[key] = value;
        return service.sign(payload);
    }
    VerifiedBootstrapManifest verify(const QJsonObject& envelope) {
        return verifyEnvelope(Json::parse(standin::compactJson(envelope)), {manager->appKey(), service.publicKey()},
                              clock.nowMs());
    }

    FakeClock clock;
    TestServer server;
    TestClient client{server};
    standin::Bootstrap& service = server.family<standin::Bootstrap>();
    standin::Listener& first = server.listen();
    standin::Listener& second = server.listen();
    std::shared_ptr<KivBootstrapDomainManager> manager;
};

TEST_F(BootstrapTest, FindsTheManifestPastADeadBaseAndKeepsItUntilItExpires) {
    service.manifest.domains = {{"https://b.example", 20}, {second.url(), 30}, {"https://a.example", 10}};
    first.stop();
    // The base that delivered the manifest leads, although its priority number of 30 is the
    // highest. The others follow by rising number, 10 before 20.
    EXPECT_THAT(candidatesAfterRefresh(), ElementsAre(second.url(), "https://a.example", "https://b.example"));

    // With both bases down, the restarted manager can only know these domains from the store.
    second.stop();
    restart();
    // The recorded address differs from the manifest's in letter case and in its final slash but
    // must be recognised as the same one, which then moves to the front.
    await(manager->recordSuccessfulBase("HTTPS://B.example/"));
    EXPECT_THAT(await(manager->candidateBaseUrls()),
                ElementsAre("https://b.example", "https://a.example", second.url()));

    // After seven days the manifest has expired, and the candidates fall back to the two built-in
    // bases.
    clock.advance(std::chrono::days(7));
    EXPECT_THAT(await(manager->candidateBaseUrls()), ElementsAre(first.url(), second.url()));
}

TEST_F(BootstrapTest, IgnoresForgedExpiredOlderAndRedirectedManifests) {
    service.manifest.configVersion = 5;
    // The entry with -1 does not become a candidate, even though its base is running.
    service.manifest.domains = {{first.url(), -1}, {second.url()}};
    EXPECT_THAT(candidatesAfterRefresh(), ElementsAre(second.url()));

    service.manifest.domains = {{"https://new.example"}};
    // Each reply offers a new domain in a way that must not count. The expiry given here is the
    // clock's own current moment, so a manifest is expired at that instant and not just after it.
    // Status 500 spoils even a correctly signed body.
    for (const Reply& reply :
         {Reply::ok(standin::Bootstrap::forge(service.payload())),
          Reply::ok(signedWith("expiresAt", "2026-06-17T02:30:00Z")), Reply::ok(signedWith("configVersion", 4)),
          Reply::raw(200, "<html>"), Reply::ok(service.sign(service.payload())).withStatus(500),
          Reply::redirect(301, server.url(kManifest + "?appKey=" + manager->appKey()))}) {
        server.forgetRequests();
        server.script(kManifest).reply(reply).times(2);
        EXPECT_THAT(candidatesAfterRefresh(), ElementsAre(second.url()));
        // Two requests mean that each base was tried once: a bad reply moves on to the next base,
        // and the redirect is not followed, as that would add a request.
        EXPECT_EQ(server.count(kManifest), 2);
    }
    // With the scripted replies used up, version 5 arrives again with the new domain. Only a lower
    // version is refused, so this one replaces the stored manifest.
    EXPECT_THAT(candidatesAfterRefresh(), ElementsAre("https://new.example")) << "an equal version is accepted";
}

TEST_F(BootstrapTest, CallersShareARefreshThatGivesASlowBaseTwoAndAHalfSeconds) {
    service.manifest.enterpriseInputVisible = false;
    service.manifest.defaultEnterpriseId = " acme ";
    const standin::Script& slow = server.script(kManifest).on(first).holdBody(10);

    // The refresh is started but not awaited, so that the next call finds it running and joins it.
    const Task<> refresh = manager->refreshManifest();
    const Task<std::optional<BootstrapEnterpriseEntryConfig>> entry = manager->enterpriseEntryConfig();
    // The clock may move only once the first base holds the request; moving it earlier would not
    // test the limit on a body that never arrives.
    waitUntil([&] { return slow.waiting() == 1; });
    clock.advance(2500ms);

    EXPECT_EQ(await(entry), (BootstrapEnterpriseEntryConfig{false, "acme"}));
    EXPECT_TRUE(refresh.isDone());
    // One request for each base. A second refresh for the entry would have made more.
    EXPECT_EQ(server.count(kManifest), 2);
}

TEST_F(BootstrapTest, NamesWhatIsWrongWithAnEnvelope) {
    // Changes the envelope after signing, which reaches the checks that come before the payload is
    // trusted. Faults inside the payload need signedWith or signBytes, or they would all end as a
    // failed signature.
    const auto bent = [this](const QString& key, const QString& value) {
        QJsonObject envelope = service.sign(service.payload());
        envelope[key] = value;
        return envelope;
    };
    const std::pair<QJsonObject, QString> cases[] = {
        {bent("algorithm", "none"), "不支持的清单签名算法"},
        {bent("signatureBase64", "AAAA"), "域名清单签名格式不正确"},
        {bent("payloadBase64", "e30="), "域名清单验签失败"},
        {service.signBytes("[]"), "域名清单内容不正确"},
        {signedWith("appKey", "other"), "域名清单不属于当前应用"},
        {signedWith("configVersion", "x"), "域名清单版本不正确"},
        {signedWith("expiresAt", "never"), "域名清单已过期"},
        {signedWith("domains", "x"), "域名清单缺少入口"},
        {signedWith("domains", QJsonArray{QJsonObject{{"baseUrl", "https://a.example/x"}}}), "域名清单没有可用入口"},
    };
    for (const auto& [envelope, message] : cases) {
        EXPECT_THAT([&] { (void)verify(envelope); }, ::testing::ThrowsMessage<Error>(message.toStdString()));
    }
}

// A version and a priority may be strings and the expiry a bare date. Only a real false disables a
// domain, so the string "false" leaves it in, and the entry 7 is skipped because it is no object.
TEST_F(BootstrapTest, ReadsDomainsAndTheEntryLeniently) {
    const VerifiedBootstrapManifest manifest = verify(service.signBytes(R"({
        "appKey": "quorvia-v3-windows-official", "configVersion": "2", "expiresAt": "2026-06-18",
        "enterpriseEntry": {"inputVisible": false},
        "domains": [{"baseUrl": "https://b.example", "enabled": "false"}, {"baseUrl": "https://a.example"}, 7,
                    {"baseUrl": "https://off.example", "enabled": false}, {"baseUrl": "https://c.example", "priority": "5"}]
    })"));
    // The priority of 5 comes first. The two domains without one come after it and keep the order
    // in which they were listed.
    EXPECT_EQ(Json::arrayOf(manifest.domains, &BootstrapDomain::baseUrl),
              json(R"(["https://c.example", "https://b.example", "https://a.example"])"));
    // The entry asks for a hidden input but names no default enterprise, and the input stays
    // visible. With "acme" as the default, the test of the slow base gets it hidden.
    EXPECT_TRUE(manifest.enterpriseEntry.inputVisible);
}

// A default of only spaces counts as none, so the typed name is used, trimmed. The account and
// enterprise code need real content, but a password may consist of spaces. A login in progress
// blocks a second one.
TEST(EnterpriseEntry, TheDefaultEnterpriseWinsAndOnlyThePasswordMayBeBlank) {
    EXPECT_EQ(resolveKivEnterpriseEntryTarget(" typed ", {.defaultEnterpriseId = " "}).enterpriseId, "typed");
    EXPECT_EQ(resolveKivEnterpriseEntryTarget("typed", {.defaultEnterpriseId = "acme"}).enterpriseId, "acme");

    EXPECT_TRUE(canSubmitKivPasswordLogin({.account = "a", .enterpriseCode = "e", .password = " "}));
    EXPECT_FALSE(canSubmitKivPasswordLogin({.account = "a", .enterpriseCode = " ", .password = "p"}));
    EXPECT_FALSE(
        canSubmitKivPasswordLogin({.account = "a", .enterpriseCode = "e", .password = "p", .loggingIn = true}));
}

} // namespace
} // namespace quorvia::testing
