#include "core/media/kiv_media_cache.h"

#include "base/async.h"
#include "base/before_qt_ends.h"
#include "base/files.h"
#include "base/random.h"
#include "base/worker.h"
#include "core/diagnostics/kiv_operation_log.h"
#include "core/media/media_folder.h"
#include "core/network/network_error.h"
#include "core/network/tls_trust.h"
#include "core/storage/session_store.h"

#include <QFileInfo>

#include <map>
#include <memory>

namespace quorvia {

namespace {

constexpr HttpTimeouts kTimeouts{.head = 20s, .gap = 20s, .connect = 12s};
constexpr auto kShortestRetryDelay = 120ms;
constexpr auto kLongestRetryDelay = 500ms;

QString errorKindOf(const std::exception& failure) {
    if (WindowsBootstrapTrust::isCertificateVerificationFailure(failure)) {
        return u"certificate_trust_failure"_s;
    }
    if (const auto* network = dynamic_cast<const NetworkError*>(&failure)) {
        switch (network->kind) {
        case NetworkError::Kind::timeout:
            return u"timeout"_s;
        case NetworkError::Kind::socket:
            return u"socket_exception"_s;
        case NetworkError::Kind::http:
            return u"http_exception"_s;
        default:
            break;
        }
    }
    if (const auto* refusal = dynamic_cast<const ImageRequestException*>(&failure)) {
        return u"http_%1"_s.arg(refusal->statusCode);
    }
    return dynamic_cast<const FileException*>(&failure) ? u"file_system_exception"_s : failureTypeName(failure);
}

Json logDetailsOf(const QString& url) {
    const QUrl parsed(url);
    return Json::object({{"resource", KivMediaCache::diagnosticLabelFor(url)},
                         {"scheme", parsed.isValid() ? parsed.scheme() : QString()}});
}

class Downloader : public QObject {
public:
    explicit Downloader(Clock& clock) : _clock(clock), _client(std::make_shared<HttpClient>(clock)) {}

    [[nodiscard]] bool runsOn(const Clock& clock) const { return &_clock == &clock; }

    Task<QString> download(const QString& url) {
        std::erase_if(_inFlight, [](const auto& entry) { return !entry.second.isRunning(); });
        return _inFlight[url].run([&] { return _download(url); });
    }

private:
    struct Download {
        QString url;
        bool usedFallbackTrust = false;
    };

    Task<QString> _download(QString url) {
        Download download{url};
        for (bool isFirst = true;; isFirst = false) {
            try {
                co_return co_await _downloadAttempt(&download);
            } catch (const std::exception& failure) {
                if (!isFirst || !KivMediaCache::isRetryableDownloadFailure(failure)) {
                    _recordFailure(download, failure);
                    throw;
                }
            }
            const qint64 spread = (kLongestRetryDelay - kShortestRetryDelay).count() + 1;
            co_await _clock.delay(kShortestRetryDelay + std::chrono::milliseconds(Random::current().below(spread)));
        }
    }

    Task<QString> _downloadAttempt(Download* download) {
        if (const std::optional<QString> cached = co_await KivMediaCache::find(download->url)) {
            co_return *cached;
        }
        try {
            co_return co_await _downloadWithClient(_client, download->url);
        } catch (const std::exception& failure) {
            if (!WindowsBootstrapTrust::isCertificateVerificationFailure(failure)) {
                throw;
            }
            if (!_fallbackClient) {
                _fallbackClient = WindowsBootstrapTrust::httpClientForCertificateFailure(failure, _clock);
            }
        }
        download->usedFallbackTrust = true;
        const QString file = co_await _downloadWithClient(_fallbackClient, download->url);
        KivOperationLog::record(
            u"media"_s, u"image_tls_compatibility_retry"_s,
            {.result = u"success"_s, .message = u"图片证书兼容重试成功"_s, .details = logDetailsOf(download->url)});
        co_return file;
    }

    Task<QString> _downloadWithClient(std::shared_ptr<HttpClient> client, QString url) {
        const HttpResponse response =
            co_await client->send({.url = QUrl(url), .headers = {{u"accept"_s, u"image/*"_s}}, .timeouts = kTimeouts});
        if (!response.isSuccess()) {
            throw ImageRequestException(response.statusCode);
        }
        const QString file = media_folder::cacheFileOf(url);
        const auto partial = co_await runOnWorker([file, profile = SessionStore::profile()] {
            return std::make_shared<media_folder::PartialFile>(file, profile);
        });
        while (const std::optional<QByteArray> chunk = co_await response.readChunk()) {
            co_await runOnWorker([partial, chunk] { partial->append(*chunk); });
        }
        co_await runOnWorker([partial] { partial->commit(); });
        runOnWorker([folder = QFileInfo(file).path()] { media_folder::prune(folder); });
        co_return file;
    }

    static void _recordFailure(const Download& download, const std::exception& failure) {
        KivOperationLog::record(
            u"media"_s, u"image_download_failed"_s,
            {.result = u"error"_s,
             .message = errorKindOf(failure),
             .details =
                 logDetailsOf(download.url).with({{"tlsCompatibilityRetryAttempted", download.usedFallbackTrust}})});
    }

    Clock& _clock;
    std::shared_ptr<HttpClient> _client;
    std::shared_ptr<HttpClient> _fallbackClient;
    std::map<QString, SingleFlight<QString>> _inFlight;
};

std::unique_ptr<Downloader> downloader;

} // namespace

ImageRequestException::ImageRequestException(int statusCode)
    : Error(u"图片请求失败(%1)"_s.arg(statusCode)), statusCode(statusCode) {}

Task<QString> KivMediaCache::download(const QString& url) {
    if (!downloader || !downloader->runsOn(Clock::current())) {
        runBeforeQtEnds(&KivMediaCache::reset);
        downloader = std::make_unique<Downloader>(Clock::current());
    }
    return downloader->download(trim(url));
}

Task<std::optional<QString>> KivMediaCache::find(const QString& url) {
    if (isBlank(url)) {
        return Task<std::optional<QString>>::ready();
    }
    return runOnWorker([file = media_folder::cacheFileOf(url)] {
        return media_folder::touchIfValid(file) ? std::optional(file) : std::nullopt;
    });
}

Task<> KivMediaCache::discard(const QString& url) {
    return runOnWorker([file = media_folder::cacheFileOf(url)] { QFile::remove(file); });
}

bool KivMediaCache::isRetryableDownloadFailure(const std::exception& failure) {
    if (const auto* network = dynamic_cast<const NetworkError*>(&failure)) {
        return network->kind == NetworkError::Kind::socket || network->kind == NetworkError::Kind::timeout;
    }
    const auto* refusal = dynamic_cast<const ImageRequestException*>(&failure);
    return refusal && QList{500, 502, 503, 504}.contains(refusal->statusCode);
}

QString KivMediaCache::diagnosticLabelFor(const QString& url) {
    const QUrl parsed(url);
    if (!parsed.isValid() && !url.isEmpty()) {
        return u"invalid-host"_s;
    }
    const QString extension = media_folder::imageExtensionOf(parsed);
    return extension.isEmpty() ? parsed.host() : parsed.host() + u"/*"_s + extension;
}

void KivMediaCache::reset() {
    downloader.reset();
}

} // namespace quorvia
