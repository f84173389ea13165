#include "features/auth/domain/auth_errors.h"
#include "standin/account/directory.h"
#include "standin/account/registration.h"
#include "standin/services/bootstrap.h"
#include "support/auth/auth_fixture.h"
#include "support/core/unwritable_preferences.h"

#include <optional>

namespace quorvia::testing {
namespace {

const QString kLookup = "/api/company/searchById";
const QString kSwitches = "/app/getClientConfNew";
/// Fetches of the configuration are spaced two seconds apart.
constexpr Duration kWaitForSlot = 5s;

class Enterprises : public AuthTest {
protected:
    Task<EnterpriseInfo> resolve(const QString& code) { return state().resolveEnterprise(code); }

    standin::Directory& directory = server.family<standin::Directory>();
    const standin::Enterprise& other = server.addEnterprise("660318", "青禾物流");
    const QString otherUrl = other.listeners.front()->url();
};

TEST_F(Enterprises, ALookupMovesOnFromASilentCandidateAndStopsAtTheFirstAnswer) {
    standin::Listener& silent = server.listen();
    standin::Listener& answering = server.listen();
    server.family<standin::Bootstrap>().manifest.domains = {{silent.url(), 1}, {answering.url(), 2}, {server.url(), 3}};
    await(repository().bootstrapManager()->refreshManifest());
    await(store().remove(KivBootstrapDomainManager::kActiveBaseKey));

    const auto lookup = heldAt(server.script(kLookup).on(silent).hold(), [&] { return resolve(" 660318 "); });
    clock.advance(3499ms);
    EXPECT_TRUE(log.milestones("enterprise_bootstrap_candidate_failed").isEmpty());
    clock.advance(1ms);

    EXPECT_EQ(await(lookup).name, "青禾物流");
    EXPECT_EQ(api().apiBaseUrl(), otherUrl);
    EXPECT_EQ(storedEnterprise(), state().enterprise());
    EXPECT_EQ(server.count(kLookup), 2);
    EXPECT_EQ(server.lastRequest(kLookup).listener, &answering);
    EXPECT_EQ(server.lastRequest(kLookup).query.text(), "enterpriseId=660318");
    EXPECT_EQ(log.milestones("enterprise_bootstrap_candidate_failed").size(), 1);
}

TEST_F(Enterprises, AFailedLookupSaysWhyAndChangesNothing) {
    window.signIn(me);
    directory.addWebOnly("7", "网页企业", "http://web.example");
    EXPECT_EQ(failureOf(resolve(" ")), "企业号不能为空");
    EXPECT_EQ(failureOf(resolve("404")), "企业不存在，请核对企业号");
    EXPECT_EQ(failureOf(resolve("7")), "该网页企业的入口配置无效，请联系企业管理员");

    const std::pair<const char*, const char*> replies[] = {
        {R"({"ok": true, "data": null, "msg": "企业已停用"})", "企业已停用"},
        {R"({"ok": true, "data": []})", "企业信息不存在"},
        {R"({"ok": true, "data": {"name": "筹备中"}})", "企业配置未完成"},
    };
    for (const auto& [reply, message] : replies) {
        server.script(kLookup).reply(Reply::raw(200, reply));
        EXPECT_EQ(failureOf(resolve("8")), message);
    }
    EXPECT_FALSE(state().busy());
    EXPECT_EQ(state().enterprise()->enterpriseId, enterpriseId);
    EXPECT_EQ(storedEnterprise().enterpriseId, enterpriseId);
    EXPECT_TRUE(await(api().cookieValue()));
}

TEST_F(Enterprises, TheCookieSurvivesItsOwnEnterprisesLookupAndNeverReachesAnother) {
    window.signIn(me);
    await(resolve(enterpriseId));
    EXPECT_TRUE(await(api().cookieValue()));

    await(resolve(other.id));
    const auto fetch = repository().clientConfig().fetchClientConfig();
    clock.advance(kWaitForSlot);
    await(fetch);
    EXPECT_FALSE(window.stored("kiv.session"));
    EXPECT_EQ(server.lastRequest(kSwitches).listener, other.listeners.front());
    for (const standin::Request& request : server.requests()) {
        if (request.listener == other.listeners.front()) {
            EXPECT_EQ(request.header("Cookie"), "") << request.path.toStdString();
        }
    }
}

TEST_F(Enterprises, TheHistoryKeepsTheLastEightOnceEach) {
    await(store().writeStringList("kiv.enterprise.history", {"broken", R"({"name": "无编号"})"}));
    const auto visit = [&](const QStringList& codes) {
        for (const QString& code : codes) {
            directory.addWebOnly(code, "网页企业", "https://web.example");
            await(resolve(code));
        }
        QString history;
        for (const QString& entry : await(store().readStringList("kiv.enterprise.history"))) {
            history += EnterpriseInfo::decode(entry).value().enterpriseId + u';';
        }
        return history;
    };
    EXPECT_EQ(visit({"1"}), "1;");
    EXPECT_EQ(visit({"2", "3", "4", "5", "6", "7", "8", "9", "5"}), "5;9;8;7;6;4;3;2;");
}

TEST_F(Enterprises, APausedEnterpriseIsKeptButNotAskedForAnything) {
    directory.listing(enterpriseId)["routes"] = QJsonArray();
    await(resolve(enterpriseId));
    clock.advance(kWaitForSlot);
    EXPECT_TRUE(api().isRoutingSuspended());
    EXPECT_EQ(storedEnterprise().enterpriseId, enterpriseId);
    EXPECT_TRUE(log.milestones("client_config_started").isEmpty());
}

TEST_F(Enterprises, ARestartShowsTheStoredEnterpriseAtOnceThenItsFreshCopyAndNoSession) {
    window.signIn(me);
    await(store().writeString("kiv.enterprise.embeddedWebEntryAccepted", enterpriseId));
    server.world().enterprise().name = "云岚集团";
    window.restart();

    standin::Script& slow = server.script(kLookup).hold();
    await(heldAt(slow, [&] { return state().restore(); }));
    EXPECT_TRUE(state().restored());
    EXPECT_FALSE(state().busy());
    EXPECT_FALSE(state().session());
    EXPECT_EQ(state().enterprise()->name, "云岚科技");
    EXPECT_TRUE(repository().routeManager()->activeRoute());
    EXPECT_FALSE(window.stored("kiv.enterprise.embeddedWebEntryAccepted"));

    slow.release();
    waitUntil([&] { return state().enterprise()->name == "云岚集团"; });
}

TEST_F(Enterprises, AnUnreadableStoredEnterpriseRestoresAsNone) {
    await(store().writeString("kiv.enterprise", "{"));
    await(state().restore());
    EXPECT_TRUE(state().restored());
    EXPECT_FALSE(state().enterprise());
}

TEST_F(Enterprises, ASecondResolutionSharesTheFirstAndARemovalWaitsForBoth) {
    window.signIn(me);
    standin::Script& slow = server.script(kLookup).hold();
    const auto first = heldAt(slow, [&] { return resolve(enterpriseId); });
    const auto removal = state().clearEnterprise();
    const auto second = resolve(other.id);
    EXPECT_TRUE(state().busy());

    slow.release();
    EXPECT_EQ(await(second), await(first));
    await(removal);
    EXPECT_FALSE(state().enterprise() || state().session() || state().busy());
    for (const char* key : {"kiv.enterprise", "kiv.apiBaseUrl", "kiv.resourceBaseUrl", "kiv.session", "kiv.cookie"}) {
        EXPECT_FALSE(window.stored(key)) << key;
    }
    EXPECT_FALSE(await(api().cookieValue()));
    EXPECT_EQ(await(store().readStringList("kiv.enterprise.history")).size(), 1);
}

TEST_F(Enterprises, ARemovalThatCannotBeWrittenRemovesNothing) {
    window.signIn(me);
    const QStringList keys{"kiv.enterprise", "kiv.apiBaseUrl", "kiv.resourceBaseUrl", "kiv.session", "kiv.cookie"};
    QStringList before;
    for (const QString& key : keys) {
        before.append(window.stored(key).value_or("absent"));
    }
    // The disk keeps what it had while the file cannot be replaced.
    std::optional<UnwritablePreferences> full(std::in_place);
    awaitFailure(state().clearEnterprise());
    full.reset();

    EXPECT_FALSE(state().busy());
    ASSERT_TRUE(state().enterprise() && state().session());
    EXPECT_EQ(state().enterprise()->enterpriseId, enterpriseId);
    EXPECT_EQ(state().session()->userId, me.uid());
    for (qsizetype index = 0; index < keys.size(); ++index) {
        EXPECT_EQ(window.stored(keys[index]).value_or("absent"), before[index]) << keys[index].toStdString();
    }
    // Nor does a later write remove it.
    await(store().writeString("kiv.later", "1"));
    window.restart();
    await(state().restore());
    ASSERT_TRUE(state().enterprise());
    EXPECT_EQ(state().enterprise()->enterpriseId, enterpriseId);
    EXPECT_EQ(storedSession().userId, me.uid());
    EXPECT_TRUE(await(api().cookieValue()));
}

TEST_F(Enterprises, AResolutionWaitsForARunningRemoval) {
    await(resolve(enterpriseId));
    const auto removal = state().clearEnterprise();
    await(resolve(other.id));
    await(removal);
    EXPECT_EQ(state().enterprise()->enterpriseId, other.id);
    EXPECT_EQ(window.stored("kiv.apiBaseUrl"), otherUrl);
}

TEST_F(Enterprises, ARemovedEnterpriseCanBeChosenAgain) {
    window.signIn(me);
    await(state().clearEnterprise());
    window.signIn(colleague);
    EXPECT_EQ(state().session()->userId, colleague.uid());
}

TEST_F(Enterprises, RoutesAreLookedUpAgainOnlyOnceExpired) {
    await(resolve(enterpriseId));
    server.addRoute();
    await(state().refreshEnterpriseRouting());
    EXPECT_EQ(server.count(kLookup), 1);

    clock.setNow(clock.now() + 601s);
    server.script(kLookup).reply(Reply::fail("维护中"));
    await(state().refreshEnterpriseRouting());
    EXPECT_EQ(state().enterprise()->routeConfiguration->routes.size(), 1);
    await(state().refreshEnterpriseRouting());
    EXPECT_EQ(state().enterprise()->routeConfiguration->routes.size(), 2);
}

TEST_F(Enterprises, RoutesPausedByAFailedFirstProbeAreProbedAgainOnTheNextRefresh) {
    standin::Script& down = server.script("/health").reply(Reply::raw(503)).always();
    await(resolve(enterpriseId));
    ASSERT_TRUE(api().isRoutingSuspended());
    down.cancel();
    await(state().refreshEnterpriseRouting());
    EXPECT_FALSE(api().isRoutingSuspended());
    EXPECT_EQ(server.count(kLookup), 2);
}

TEST_F(Enterprises, ALateRefreshDoesNotUndoTheChoiceOfAnother) {
    await(resolve(enterpriseId));
    window.restart();
    standin::Script& slow = server.script(kLookup).hold();
    await(heldAt(slow, [&] { return state().restore(); }));
    await(resolve(other.id));

    slow.release();
    waitUntil([&] { return !log.milestones("startup_background_refresh_finished").isEmpty(); });
    EXPECT_EQ(state().enterprise()->enterpriseId, other.id);
    EXPECT_EQ(storedEnterprise().enterpriseId, other.id);
    EXPECT_EQ(api().apiBaseUrl(), otherUrl);
}

TEST_F(Enterprises, ALateRefreshDoesNotUndoARemoval) {
    // The refresh may be waiting for the lookup, or already for the probe of a route.
    for (const QString& path : {kLookup, QString("/health")}) {
        SCOPED_TRACE(path.toStdString());
        await(resolve(enterpriseId));
        clock.setNow(clock.now() + 601s);
        server.addRoute();
        standin::Script& slow = server.script(path).hold();
        const auto refresh = heldAt(slow, [&] { return state().refreshEnterpriseRouting(); });
        await(state().clearEnterprise());
        await(api().restore());

        slow.release();
        await(refresh);
        EXPECT_FALSE(state().enterprise());
        EXPECT_FALSE(window.stored("kiv.enterprise"));
        EXPECT_FALSE(window.stored("kiv.apiBaseUrl"));
    }
}

TEST_F(Enterprises, AnEditedProfileReachesColleagues) {
    window.signIn(me);
    AuthWindow second(server);
    second.signIn(colleague);
    await(second.state->refreshEnterpriseInfo());
    EXPECT_EQ(second.state->enterprise()->name, "云岚科技");

    const EnterpriseProfile profile{"云岚集团", "/logo.png", "简介", {"/a,1.png", "/b.png"}};
    await(state().updateEnterpriseInfo(state().enterprise()->copyWith(profile)));
    EXPECT_EQ(storedEnterprise().imageUrls, profile.imageUrls);
    await(second.state->refreshEnterpriseInfo());
    EXPECT_EQ(second.state->enterprise(), state().enterprise());

    EXPECT_EQ(failureOf(second.state->updateEnterpriseInfo(second.state->enterprise()->copyWith({.name = "别的"}))),
              "仅企业管理员可以修改企业资料");
    EXPECT_EQ(second.state->enterprise()->name, "云岚集团");
}

TEST_F(Enterprises, ASavedProfileTakesWhatTheServerSendsBack) {
    const std::pair<QJsonObject, QStringList> cases[] = {
        {{}, {"sent"}},
        {{{"images", QJsonValue::Null}}, {}},
        {{{"images", R"(["a", "null", " b "])"}}, {"a", "b"}},
        {{{"images", "a, b"}}, {"a", "b"}},
    };
    for (const auto& [data, pictures] : cases) {
        server.script("/collaboration/profileUpdate.tio_x").reply(Reply::ok(data));
        const auto saved =
            await(repository().enterprises().saveEnterpriseProfile({.name = "云岚", .imageUrls = {"sent"}}));
        EXPECT_EQ(saved.name, "云岚");
        EXPECT_EQ(saved.imageUrls, pictures);
    }
}

class ClientConfiguration : public Enterprises {
protected:
    Task<RegistrationOptions> options(bool forceRefresh = false) {
        const auto task = repository().clientConfig().registrationOptions(forceRefresh);
        clock.advance(kWaitForSlot);
        return task;
    }

    standin::Registration& registration = server.family<standin::Registration>();
};

TEST_F(ClientConfiguration, IsFetchedOnceAndRefreshedInTheBackgroundWhenStale) {
    await(resolve(enterpriseId));
    EXPECT_TRUE(await(options()).accountRegistrationEnabled);
    registration.rules().open = false;
    clock.advance(290s);
    EXPECT_TRUE(await(options()).accountRegistrationEnabled);
    clock.advance(10s);
    EXPECT_EQ(server.count(kSwitches), 1);

    EXPECT_TRUE(await(options()).accountRegistrationEnabled);
    waitUntil([&] { return log.milestones("client_config_finished").size() == 2; });
    EXPECT_FALSE(await(options()).accountRegistrationEnabled);
    registration.rules().open = true;
    EXPECT_TRUE(await(options(true)).accountRegistrationEnabled);
}

TEST_F(ClientConfiguration, AsksTheOlderEndpointOnlyWhereTheNewerIsMissing) {
    server.script(kSwitches).reply(Reply::rateLimited(7));
    EXPECT_EQ(awaitFailure<ClientConfigurationUnavailableException>(options()).retryAfter(), 7s);
    EXPECT_EQ(server.count("/app/getClientConf"), 0);

    server.script("/register/properties.tio_x").reply(Reply::notFound()).always();
    for (const Reply& missing : {Reply::notFound(), Reply::fail("不支持", 405)}) {
        server.script(kSwitches).reply(missing);
        server.script("/app/getClientConf").reply(Reply::ok(QJsonObject{{"registerType", 1}}));
        EXPECT_EQ(await(options()).registerType, RegistrationOptions::kByEmail);
    }
}

TEST_F(ClientConfiguration, NamesTheResourceServerOnlyWhileNoRouteDoes) {
    server.script(kSwitches).reply(Reply::ok(QJsonObject{{"res_server", "https://files.example"}})).always();
    await(options());
    EXPECT_EQ(api().resourceBaseUrl(), "https://files.example");
    await(resolve(enterpriseId));
    await(options());
    EXPECT_EQ(api().resourceBaseUrl(), server.url());
}

TEST_F(ClientConfiguration, OfOneEnterpriseIsNeverTakenForAnothers) {
    registration.rules(other.id).inviteCodeRequired = true;
    standin::Script& slow = server.script("/register/properties.tio_x").hold();
    await(heldAt(slow, [&] { return resolve(enterpriseId); }));
    const auto earlier = repository().clientConfig().fetchClientConfig();

    await(resolve(other.id));
    EXPECT_TRUE(await(options()).inviteCodeRequired);
    slow.release();
    await(earlier);
    EXPECT_TRUE(await(options()).inviteCodeRequired);

    await(resolve(enterpriseId));
    EXPECT_FALSE(await(options()).inviteCodeRequired);
}

} // namespace
} // namespace quorvia::testing
