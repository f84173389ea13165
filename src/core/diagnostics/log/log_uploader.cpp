#include "core/diagnostics/log/log_uploader.h"

#include "base/json.h"
#include "core/config/app_config.h"
#include "core/config/build_settings.h"
#include "core/diagnostics/log/log_queue.h"
#include "core/network/http_client.h"

#include <utility>

namespace quorvia {

namespace {

constexpr qsizetype kBatchSize = 20;
constexpr auto kRequestLimit = 8s;
constexpr auto kRetryDelay = 30s;

/// A stored text that is no JSON is left out, or it would hold up every event behind it.
QByteArray bodyOf(const QStringList& batch) {
    Json events = Json::array();
    for (const QString& text : batch) {
        if (std::optional<Json> event = Json::parse(text)) {
            events.append(std::move(*event));
        }
    }
    return Json::object({{"events", events}}).toUtf8();
}

} // namespace

LogUploader::LogUploader(LogQueue& queue, std::shared_ptr<HttpClient> client, Clock& clock)
    : _queue(queue), _client(std::move(client)), _timer(clock) {}

void LogUploader::schedule(Duration delay) {
    if (!_timer.isActive()) {
        _timer.start(delay, [this] { flush(); });
    }
}

Task<> LogUploader::flush() {
    return _pass.isRunning() ? Task<>::ready() : _pass.run([this] { return _runPass(); });
}

Task<> LogUploader::flushAfterRunningPass() {
    while (const std::optional<Task<>> running = _pass.running()) {
        co_await *running;
    }
    co_await flush();
}

Task<> LogUploader::_runPass() {
    co_await _queue.persist();
    if (!co_await _sendUntilEmpty()) {
        schedule(kRetryDelay);
    }
}

Task<bool> LogUploader::_sendUntilEmpty() {
    try {
        for (QStringList batch; !(batch = co_await _queue.oldest(kBatchSize)).isEmpty();) {
            if (!co_await _send(batch)) {
                co_return false;
            }
            co_await _queue.remove(batch);
        }
        co_return true;
    } catch (const std::exception&) {
        co_return false;
    }
}

Task<bool> LogUploader::_send(QStringList batch) {
    HttpRequest request{
        .method = HttpMethod::post,
        .headers = {{u"Content-Type"_s, u"application/json;charset=UTF-8"_s},
                    {u"X-Crash-Key"_s, BuildSettings::current().logUploadKey}},
        .body = {bodyOf(batch)},
        .timeouts = {.total = kRequestLimit},
        .followRedirects = false,
    };
    for (const QString& base : AppConfig::operationLogBases()) {
        request.url = QUrl(base + u"/api/operation-log/batch"_s);
        try {
            if ((co_await _client->fetch(request)).isSuccess()) {
                co_return true;
            }
        } catch (const std::exception&) {
            // The next base may answer.
        }
    }
    co_return false;
}

} // namespace quorvia
