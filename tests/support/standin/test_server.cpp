#include "support/standin/test_server.h"

#include "base/clock.h"
#include "core/config/build_settings.h"
#include "standin/settings.h"
#include "support/environment.h"

namespace quorvia::testing {
namespace {

/// A wait of the server on the process's clock, which ends with the object it was started for.
class ServerWait final : public QObject {
public:
    explicit ServerWait(QObject& context) : QObject(&context) {}

    Timer timer;
};

} // namespace

TestServer::TestServer() {
    // Under a fake clock the server's delays pass only as the test moves it, so that a run can be repeated.
    world().setTimers([](std::chrono::milliseconds wait, QObject& context, std::function<void()> callback) {
        auto* const pending = new ServerWait(context);
        pending->timer.start(wait, [pending, callback = std::move(callback)] {
            pending->deleteLater();
            callback();
        });
    });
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
