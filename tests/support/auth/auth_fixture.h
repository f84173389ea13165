#pragma once

#include "core/bootstrap/bootstrap_domain_manager.h"
#include "core/platform/host_channel.h"
#include "core/routing/route_endpoint_manager.h"
#include "features/auth/data/kiv_app_state.h"
#include "support/core/test_client.h"
#include "support/fake_clock.h"
#include "support/host/fake_host.h"
#include "support/services/recorded_log.h"
#include "support/standin/test_server.h"
#include "support/waiting.h"

#include <gtest/gtest.h>

namespace quorvia::testing {

using standin::Reply;

/// The application state of one window, over its own store and API client.
class AuthWindow {
public:
    explicit AuthWindow(standin::Server& server) : client(server) { _start(); }

    void restart() {
        state.reset();
        client.restart();
        _start();
    }

    void signIn(const standin::Account& user) {
        await(state->resolveEnterprise(user.enterpriseId));
        await(state->login(user.loginName, user.password));
    }

    [[nodiscard]] const AuthRepository& repository() const { return state->repository(); }
    [[nodiscard]] std::optional<QString> stored(const QString& key) const {
        return await(client.store->readString(key));
    }

    TestClient client;
    std::unique_ptr<KivAppState> state;

private:
    void _start() {
        const auto routes = std::make_shared<KivRouteEndpointManager>(client.api, client.store);
        client.api->setRouteManager(routes);
        const auto bootstrap = std::make_shared<KivBootstrapDomainManager>(client.store, Clock::current());
        state = std::make_unique<KivAppState>(AuthRepository(client.api, routes, bootstrap));
    }
};

/// One window that points at the stand-in's first enterprise, with nobody signed in.
class AuthTest : public ::testing::Test {
protected:
    [[nodiscard]] KivAppState& state() const { return *window.state; }
    [[nodiscard]] const AuthRepository& repository() const { return window.repository(); }
    [[nodiscard]] SessionStore& store() const { return *window.client.store; }
    [[nodiscard]] ApiClient& api() const { return *window.client.api; }

    /// Throws when none is stored.
    [[nodiscard]] AuthSession storedSession() const {
        return AuthSession::decode(window.stored("kiv.session").value()).value();
    }
    [[nodiscard]] EnterpriseInfo storedEnterprise() const {
        return EnterpriseInfo::decode(window.stored("kiv.enterprise").value()).value();
    }

    /// The fields of the last request to that path, in the order in which they were sent.
    [[nodiscard]] QString sentForm(const QString& path) const { return server.lastRequest(path).form.text(); }

    /// Lets the clock run until the task has ended.
    template <class T>
    Task<T> inTime(Task<T> task) {
        clock.advanceUntil([&task] { return task.isDone(); });
        return task;
    }

    /// Starts an operation and returns once the server is holding back its reply to that script.
    template <class Start>
    auto heldAt(const standin::Script& script, Start start) {
        const auto task = start();
        waitUntil([&script] { return script.waiting() == 1; });
        return task;
    }

    FakeClock clock;
    TestServer server;
    FakeHost host;
    HostConnection connection{host};
    AuthWindow window{server};
    RecordedLog log;

    const QString enterpriseId = server.world().enterprise().id;
    standin::Account& me = server.world().addAccount(
        {.nick = "林晓", .loginName = "linxiao", .password = "secret-1", .phone = "13800000001", .privileged = true});
    standin::Account& colleague = server.world().addAccount("陈远");
};

template <class T>
QString failureOf(const Task<T>& task, std::source_location where = std::source_location::current()) {
    return awaitFailure(task, where).message();
}

} // namespace quorvia::testing
