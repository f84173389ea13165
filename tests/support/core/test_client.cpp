#include "support/core/test_client.h"

#include "base/clock.h"
#include "base/random.h"
#include "core/config/build_settings.h"
#include "core/platform/host_channel.h"
#include "core/platform/kiv_windows_credential_protector.h"
#include "support/host/fake_host.h"
#include "support/waiting.h"

#include <set>

namespace quorvia::testing {
namespace {

std::set<int> profilesInUse;

// Counts up from the process's own profile until the set accepts a number: if that profile is 0,
// and 0 and 1 are taken, the result is 2.
int takeFreeProfile() {
    int profile = SessionStore::profile();
    while (!profilesInUse.insert(profile).second) {
        ++profile;
    }
    return profile;
}

std::shared_ptr<SessionStore> newStoreOf(int profile) {
    const SessionStore::Location location{.folder = BuildSettings::current().supportFolder, .profile = profile};
    return std::make_shared<SessionStore>(location, Clock::current());
}

std::shared_ptr<ApiClient> newClientOn(std::shared_ptr<SessionStore> store) {
    return std::make_shared<ApiClient>(std::move(store), Clock::current(), Random::current());
}

} // namespace

TestClient::TestClient(standin::Server& server) : _server(server), _profile(takeFreeProfile()) {
    store = _profile == SessionStore::profile() ? SessionStore::current() : newStoreOf(_profile);
    api = newClientOn(store);
    _connectTo(server.listener());
}

TestClient::TestClient(standin::Server& server, const standin::Account& user) : TestClient(server) {
    _connectTo(*server.world().findEnterprise(user.enterpriseId)->listeners.front());
    signIn(user);
}

TestClient::~TestClient() {
    profilesInUse.erase(_profile);
}

void TestClient::signIn(const standin::Account& user) {
    const standin::Session signedIn = _server.world().signIn(user.id, await(api->stableDeviceId()));
    session = signedIn.token;
    const QString cookie = signedIn.cookie();

    // The client unseals a stored cookie once, so it needs a host for this moment only.
    FakeHost host;
    const HostConnection connection(host);
    await(store->writeString("kiv.cookie", await(KivWindowsCredentialProtector().protect(cookie))));
    await(api->restore());
}

void TestClient::restart() {
    // Writes still queued must reach the file before a new store reads it. Afterwards even the
    // first client holds a store of its own, no longer `SessionStore::current()`.
    await(store->flush());
    store = newStoreOf(_profile);
    api = newClientOn(store);
}

void TestClient::_connectTo(const standin::Listener& listener) {
    await(api->configure(listener.url(), listener.url()));
}

} // namespace quorvia::testing
