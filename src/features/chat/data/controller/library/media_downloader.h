#pragma once

#include "base/async.h"
#include "base/task.h"
#include "core/network/api_errors.h"
#include "core/network/api_exception.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <memory>
#include <unordered_map>

namespace quorvia {

class ApiClient;
class HttpResponse;

/// Fetches the files that messages and stickers name. Anybody can write such an address, so the session cookie goes
/// to the enterprise's own servers only. Must be owned by a `std::shared_ptr`; a running download keeps it alive.
class MediaDownloader : public std::enable_shared_from_this<MediaDownloader> {
public:
    explicit MediaDownloader(std::shared_ptr<ApiClient> api) : _api(std::move(api)) {}

    Task<QByteArray> fetchImage(QString address);
    /// Does nothing when the file is there and not empty. The path never holds a part of a download, and callers of
    /// one path share one download. `complaint` words a refused or empty one.
    Task<> fetchFile(const QUrl& url, const QString& path, const QString& complaint);

private:
    Task<HttpResponse> _get(QUrl url);
    Task<> _download(QUrl url, QString path, QString complaint);

    std::shared_ptr<ApiClient> _api;
    std::unordered_map<QString, SingleFlight<>> _downloads;
};

/// Turns a transient network failure of the task into `ApiException::connectionFailure`.
template <class T>
Task<T> withConnectionFailureText(Task<T> task) {
    try {
        co_return co_await task;
    } catch (const std::exception& failure) {
        if (isRecoverableNetworkError(failure)) {
            throw ApiException::connectionFailure();
        }
        throw;
    }
}

} // namespace quorvia
