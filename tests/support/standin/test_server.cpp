#include "support/standin/test_server.h"

#include "base/clock.h"
#include "core/config/build_settings.h"
#include "standin/settings.h"
#include "support/environment.h"

namespace quorvia::testing {

TestServer::TestServer() {
    world().setTimeSource([] {
        const auto sinceEpoch =
            std::chrono::floor<std::chrono::milliseconds>(Clock::current().now().time_since_epoch());
        return QDateTime::fromMSecsSinceEpoch(sinceEpoch.count(), Qt::UTC);
    });
    const QString path = testPath("standin-settings.json");
    standin::writeSettings(path, standin::clientSettings(*this));
    BuildSettings::loadLocal(path);
}

QString TestServer::signedInCookie(const QString& nick) {
    return world().signIn(world().addAccount(nick).id).cookie();
}

} // namespace quorvia::testing
