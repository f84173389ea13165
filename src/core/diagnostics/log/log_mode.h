#pragma once

#include "base/clock.h"

#include <QObject>
#include <QStringList>

#include <memory>
#include <optional>

namespace quorvia {

class HttpClient;
class KivBootstrapDomainManager;
class SessionStore;

enum class KivLogMode {
    off,
    errors, ///< Only errors and crashes.
    full,
};

[[nodiscard]] bool isRecordedIn(KivLogMode mode, const QString& category, const QString& result);

/// Keeps `mode` at what the bootstrap service wants for the enterprise: asks now and every 15 minutes.
/// While no base answers, the mode stays.
class LogModePoller : public QObject {
public:
    struct Services {
        std::shared_ptr<SessionStore> store;
        std::shared_ptr<KivBootstrapDomainManager> bootstrap; ///< May be null.
        std::shared_ptr<HttpClient> client;
    };

    LogModePoller(KivLogMode& mode, Services services, Clock& clock);

private:
    Task<> _refresh();
    Task<QStringList> _bases();
    Task<std::optional<KivLogMode>> _ask(QString base, QString enterpriseId);

    KivLogMode& _mode;
    Services _services;
    Timer _timer;
};

} // namespace quorvia
