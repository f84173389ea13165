#pragma once

#include "core/network/api_client.h"
#include "core/storage/session_store.h"
#include "standin/server.h"

#include <memory>

namespace quorvia::testing {

/// A store and an API client that talk to a stand-in server, as those of one window would:
///
///     FakeClock clock;
///     TestServer server;
///     standin::Account& me = server.world().addAccount("林晓");
///     TestClient client{server, me};
///
/// The first one has the process's store, `SessionStore::current()`; each further one has another profile's.
/// A fake clock must be in place before it. Making one sends no request.
class TestClient {
public:
    /// Points at the server's first listener, with nobody signed in.
    explicit TestClient(standin::Server& server);
    /// Points at the first route of the user's enterprise, signed in.
    TestClient(standin::Server& server, const standin::Account& user);
    TestClient(const TestClient&) = delete;
    TestClient& operator=(const TestClient&) = delete;
    ~TestClient();

    /// Replaces the session with a new one of that user.
    void signIn(const standin::Account& user);

    /// Replaces the store and the client with new ones over the same file, as a new process would have.
    /// The cookie comes back only if a host is connected.
    void restart();

    std::shared_ptr<SessionStore> store;
    std::shared_ptr<ApiClient> api;
    /// The token of the session that the last sign-in made, by which the server knows this window's sockets.
    QString session;

private:
    void _connectTo(const standin::Listener& listener);

    standin::Server& _server;
    int _profile;
};

} // namespace quorvia::testing
