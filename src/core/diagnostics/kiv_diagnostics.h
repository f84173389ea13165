#pragma once

#include "base/task.h"

#include <QString>

#include <memory>
#include <optional>

namespace quorvia {

class ApiClient;
class KivBootstrapDomainManager;

/// Receives every uncaught error: logs it as a crash and reports it to the enterprise's server.
class KivDiagnostics {
public:
    KivDiagnostics() = delete;

    /// Configures the operation log and sends the pending reports. The manager may be null.
    static void configure(std::shared_ptr<ApiClient> apiClient,
                          std::shared_ptr<KivBootstrapDomainManager> bootstrapManager);
    /// Shuts the operation log down too. Later reports wait for the next `configure`.
    static void shutdown();
    /// Shuts down and forgets the pending reports and the operation log's state, as in a new process.
    static void reset();

    /// Takes the error's text form. A report that cannot be sent stays pending; the call never fails.
    static Task<> report(QString error, std::optional<QString> stackTrace = {});
};

} // namespace quorvia
