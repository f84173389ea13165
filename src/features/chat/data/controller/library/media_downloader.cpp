/*
 * Downloads images into memory and other files to disk, both through `_get`, which decides whether
 * the session cookie goes along. A file is written chunk by chunk under a temporary name and takes
 * its real name only when complete. Downloads in progress are kept by path, so that a second
 * caller joins the first.
 */
#include "features/chat/data/controller/library/media_downloader.h"

#include "base/files.h"
#include "base/worker.h"
#include "core/network/api_client.h"
#include "core/network/http_client.h"
#include "core/network/transport_url.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quorvia {
namespace {

/// A download is shared, so one that stalled for good would block every later try.
constexpr Duration kStallLimit = 60s;

/// Its operations block, and throw `FileException`.
class PendingFile {
public:
    // Writes beside the target, so "a.mp4" grows as "a.mp4.download" in the same folder.
    explicit PendingFile(const QString& path) : _path(path), _file(path + u".download"_s) {}
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;
    // Removes the partial file whenever the download ends before `commit` has finished, whether by
    // a refusal, a failed read or a full disk.
    ~PendingFile() {
        if (!_committed) {
            _file.remove();
        }
    }

    void open() { _require(QDir().mkpath(QFileInfo(_path).path()) && _file.open(QIODevice::WriteOnly)); }
    void append(const QByteArray& chunk) { _require(_file.write(chunk) == chunk.size()); }
    void commit() {
        // Buffered data may fail to reach the file only now, so this is checked before the old
        // file is given up.
        _require(_file.flush());
        // `QFile::rename` does not overwrite, so a leftover at the target must go first.
        QFile::remove(_path);
        _require(_file.rename(_path));
        _committed = true;
    }

private:
    void _require(bool succeeded) const {
        if (!succeeded) {
            throw FileException(_path, _file.errorString());
        }
    }

    QString _path;
    QFile _file;
    bool _committed = false;
};

// A base address that is not set matches nothing, and so earns no cookie.
bool isServedBy(const QUrl& url, const std::optional<QString>& base) {
    return base && isSameOrigin(url, QUrl(*base));
}

ApiException refusal(const QString& complaint, int status) {
    return ApiException(complaint + u"(%1)"_s.arg(status), {.statusCode = status});
}

} // namespace

Task<QByteArray> MediaDownloader::fetchImage(QString address) {
    const QUrl url(address);
    if (!url.isValid() || url.isRelative()) {
        throw ApiException(u"图片地址无效"_s);
    }
    const HttpResponse response = co_await withConnectionFailureText(_get(url));
    // The gateway statuses 502, 503 and 504 are worded like a lost connection instead of a refused
    // image.
    if (response.statusCode >= 502 && response.statusCode <= 504) {
        throw ApiException::connectionFailure();
    }
    if (!response.isSuccess()) {
        throw refusal(u"图片下载失败"_s, response.statusCode);
    }
    // The body is wrapped as well, because the connection can still fail after the head has
    // arrived.
    co_return co_await withConnectionFailureText(response.readAll());
}

Task<> MediaDownloader::fetchFile(const QUrl& url, const QString& path, const QString& complaint) {
    // Finished entries are dropped at each call, which keeps the map from growing with every path
    // ever fetched.
    std::erase_if(_downloads, [](const auto& entry) { return !entry.second.isRunning(); });
    return _downloads[path].run([&] { return _download(url, path, complaint); });
}

Task<HttpResponse> MediaDownloader::_get(QUrl url) {
    HttpRequest request{.url = url, .timeouts = {.head = kStallLimit, .gap = kStallLimit}};
    const QString cookie = (co_await _api->cookieHeader()).value_or(QString());
    if (!cookie.isEmpty() && (isServedBy(url, _api->apiBaseUrl()) || isServedBy(url, _api->resourceBaseUrl()))) {
        request.headers.set(u"Cookie"_s, cookie);
    }
    co_return co_await std::make_shared<HttpClient>(_api->clock())->send(std::move(request));
}

Task<> MediaDownloader::_download(QUrl url, QString path, QString complaint) {
    // A missing file has size 0 here, so it is downloaded just like an empty leftover.
    if (co_await runOnWorker([path] { return QFileInfo(path).size() > 0; })) {
        co_return;
    }
    const HttpResponse response = co_await _get(url);
    if (!response.isSuccess()) {
        throw refusal(complaint, response.statusCode);
    }
    // Shared because each worker call holds a reference. When an exception leaves this method, the
    // last reference to go deletes the partial file.
    const auto file = std::make_shared<PendingFile>(path);
    co_await runOnWorker([file] { file->open(); });
    bool empty = true;
    while (const std::optional<QByteArray> chunk = co_await response.readChunk()) {
        co_await runOnWorker([file, chunk] { file->append(*chunk); });
        empty = false;
    }
    // A success without any content is an error, thrown before `commit` so that no empty file
    // takes the target's name.
    if (empty) {
        throw ApiException(complaint);
    }
    co_await runOnWorker([file] { file->commit(); });
}

} // namespace quorvia
