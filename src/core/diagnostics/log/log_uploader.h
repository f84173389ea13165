#pragma once

#include "base/async.h"

#include <QObject>
#include <QStringList>

#include <memory>

namespace quorvia {

class HttpClient;
class LogQueue;

/// Sends the queue to the log service in batches, one pass at a time. No operation fails.
class LogUploader : public QObject {
public:
    LogUploader(LogQueue& queue, std::shared_ptr<HttpClient> client, Clock& clock);

    /// A pass that is already scheduled keeps its time.
    void schedule(Duration delay);
    /// Ends at once when a pass is running.
    Task<> flush();
    /// Lets a running pass end and then runs a new one.
    Task<> flushAfterRunningPass();

private:
    Task<> _runPass();
    Task<bool> _sendUntilEmpty();
    Task<bool> _send(QStringList batch);

    LogQueue& _queue;
    std::shared_ptr<HttpClient> _client;
    Timer _timer;
    SingleFlight<> _pass;
};

} // namespace quorvia
