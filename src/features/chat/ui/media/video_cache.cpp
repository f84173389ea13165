#include "features/chat/ui/media/video_cache.h"

#include "base/clock.h"
#include "base/files.h"
#include "base/stable_sort.h"
#include "base/text.h"
#include "base/worker.h"
#include "core/config/build_settings.h"
#include "core/network/api_exception.h"
#include "core/network/http_client.h"
#include "core/storage/session_store.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace quorvia::video_cache {
namespace {

constexpr HttpTimeouts kTimeouts{.head = 20s, .gap = 30s, .connect = 12s};
const QString kPartialSuffix = u".download"_s;

ApiException cancelledFailure() {
    return ApiException(u"视频下载已取消"_s);
}

/// The running transfers of this process, by trimmed address.
std::map<QString, Task<QString>>& running() {
    static std::map<QString, Task<QString>> transfers;
    return transfers;
}

/// Lets a cancellation end the wait for a task at once. The task runs on, and its outcome is dropped.
template <class T>
Task<T> unlessCancelled(Task<T> task, Cancellation& cancellation) {
    const Completer<T> done;
    task.whenDone([done, task] {
        if (done.isDone()) {
            // Cancelled meanwhile: how the abandoned read ends is of no interest.
            task.ignoreFailure();
        } else {
            done.completeWith([&task] { return task.result(); });
        }
    });
    cancellation.bind([done] {
        if (!done.isDone()) {
            done.fail(cancelledFailure());
        }
    });
    return done.task();
}

/// The file that a transfer writes, which takes the cache file's place only when it is whole.
class PartialVideo {
public:
    PartialVideo(QString cacheFile, int profile)
        : _cacheFile(std::move(cacheFile)), _file(partialFileOf(_cacheFile, profile)) {
        if (!_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            throw FileException(_file.fileName(), _file.errorString());
        }
    }
    PartialVideo(const PartialVideo&) = delete;
    PartialVideo& operator=(const PartialVideo&) = delete;
    ~PartialVideo() {
        if (!_committed) {
            _file.close();
            _file.remove();
        }
    }

    void append(const QByteArray& chunk) {
        if (_file.write(chunk) != chunk.size()) {
            throw FileException(_file.fileName(), _file.errorString());
        }
    }

    /// Fails for an empty body, which lookups would take for a missing video.
    void commit() {
        _file.close();
        if (_file.size() == 0) {
            throw Error(u"视频下载失败"_s);
        }
        QFile::remove(_cacheFile);
        if (!_file.rename(_cacheFile)) {
            throw FileException(_cacheFile, _file.errorString());
        }
        _committed = true;
    }

private:
    QString _cacheFile;
    QFile _file;
    bool _committed = false;
};

std::optional<qint64> contentLengthOf(const HttpHead& head) {
    bool ok = false;
    const qint64 length = head.headers.value(u"content-length").value_or(QString()).toLongLong(&ok);
    return ok && length > 0 ? std::optional(length) : std::nullopt;
}

void failForStatus(int status) {
    if (status == 502 || status == 503 || status == 504) {
        throw ApiException::connectionFailure();
    }
    throw Error(u"视频下载失败：HTTP "_s + QString::number(status));
}

Task<QString> transfer(QString url, Progress onProgress, std::shared_ptr<Cancellation> cancellation) {
    const QString target = fileOf(url);
    if (const std::optional<QString> cached = co_await find(url)) {
        co_return *cached;
    }
    if (cancellation->isCancelled()) {
        throw cancelledFailure();
    }
    // A client of its own: the address is the video's, and no session header, cookie or route goes with it.
    const auto client = std::make_shared<HttpClient>(Clock::current());
    const HttpResponse response =
        co_await unlessCancelled(client->send({.url = QUrl(url), .timeouts = kTimeouts}), *cancellation);
    if (!response.isSuccess()) {
        failForStatus(response.statusCode);
    }
    const std::optional<qint64> length = contentLengthOf(response);
    const auto partial = co_await runOnWorker(
        [target, profile = SessionStore::profile()] { return std::make_shared<PartialVideo>(target, profile); });
    // The partial file goes on a worker too, whichever way this ends.
    const auto release = qScopeGuard([partial]() mutable { runOnWorker([partial = std::move(partial)] {}); });
    qint64 received = 0;
    while (const std::optional<QByteArray> chunk = co_await unlessCancelled(response.readChunk(), *cancellation)) {
        co_await runOnWorker([partial, chunk] { partial->append(*chunk); });
        // Whoever cancelled during the write may be gone, and with them what the progress reaches.
        if (cancellation->isCancelled()) {
            throw cancelledFailure();
        }
        received += chunk->size();
        if (length && onProgress) {
            onProgress(std::min(1.0, double(received) / double(*length)));
        }
    }
    if (cancellation->isCancelled()) {
        throw cancelledFailure();
    }
    co_await runOnWorker([partial] { partial->commit(); });
    runOnWorker([cache = folder()] { prune(cache); });
    co_return target;
}

} // namespace

void Cancellation::cancel() {
    _cancelled = true;
    if (_abort) {
        std::exchange(_abort, {})();
    }
}

void Cancellation::bind(std::function<void()> abort) {
    if (_cancelled) {
        abort();
    } else {
        _abort = std::move(abort);
    }
}

QString folder() {
    return BuildSettings::current().supportFolder + u"/kiv_video_cache"_s;
}

QString extensionOf(const QUrl& url) {
    static const QRegularExpression kVideo(uR"(\.(mp4|mov|m4v|avi|webm)\z)"_s,
                                           QRegularExpression::CaseInsensitiveOption);
    const QString last = url.path().section(u'/', -1);
    const QRegularExpressionMatch match = kVideo.match(last);
    return match.hasMatch() ? match.captured().toLower() : u".mp4"_s;
}

QString fileOf(const QString& url) {
    const QByteArray digest = QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Md5).toHex();
    return folder() + u'/' + QString::fromLatin1(digest) + extensionOf(QUrl(url));
}

QString partialFileOf(const QString& cacheFile, int profile) {
    return cacheFile + u'.' + QString::number(profile) + kPartialSuffix;
}

Task<std::optional<QString>> find(QString url) {
    if (isBlank(url)) {
        co_return std::nullopt;
    }
    co_return co_await runOnWorker([file = fileOf(url)]() -> std::optional<QString> {
        QDir().mkpath(QFileInfo(file).path());
        return QFileInfo(file).size() > 0 ? std::optional(file) : std::nullopt;
    });
}

Task<QString> download(QString url, Progress onProgress, std::shared_ptr<Cancellation> cancellation) {
    const QString key = trim(url);
    if (const auto found = running().find(key); found != running().end()) {
        return found->second;
    }
    Task<QString> started =
        transfer(key, std::move(onProgress), cancellation ? std::move(cancellation) : std::make_shared<Cancellation>());
    if (started.isDone()) {
        return started;
    }
    running().insert_or_assign(key, started);
    started.whenDone([key, started] {
        if (const auto found = running().find(key); found != running().end() && found->second == started) {
            running().erase(found);
        }
    });
    return started;
}

void prune(const QString& folder) {
    struct Entry {
        QString path;
        qint64 size;
        QDateTime modified;
    };
    std::vector<Entry> entries;
    qint64 total = 0;
    for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden)) {
        if (!file.fileName().endsWith(kPartialSuffix)) {
            entries.push_back({file.filePath(), file.size(), file.lastModified()});
            total += file.size();
        }
    }
    if (std::ssize(entries) <= kMaxFiles && total <= kMaxBytes) {
        return;
    }
    stableSort(entries, {}, &Entry::modified);
    auto remaining = std::ssize(entries);
    for (const Entry& entry : entries) {
        if (remaining <= kMaxFiles && total <= kMaxBytes) {
            break;
        }
        if (QFile::remove(entry.path)) {
            total -= entry.size;
            --remaining;
        }
    }
}

} // namespace quorvia::video_cache
