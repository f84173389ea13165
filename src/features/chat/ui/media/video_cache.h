#pragma once

#include "base/task.h"

#include <QFileInfo>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

/// Downloaded videos, in one folder that every conversation and profile shares. Whatever touches the disk here
/// blocks, and belongs on a worker, unless it answers a task.
namespace quorvia::video_cache {

/// At most so many files, and at most so many bytes, after a prune.
inline constexpr int kMaxFiles = 200;
inline constexpr qint64 kMaxBytes = 2'147'483'648;

/// Stops one download. A transfer that others share ends for all of them.
class Cancellation {
public:
    /// Aborts the bound transfer at once.
    void cancel();
    [[nodiscard]] bool isCancelled() const { return _cancelled; }
    /// What stops the transfer; run at once when it is cancelled already.
    void bind(std::function<void()> abort);

private:
    bool _cancelled = false;
    std::function<void()> _abort;
};

/// Takes the received share of the whole, 0 to 1. Not called while the length is unknown.
using Progress = std::function<void(double)>;

[[nodiscard]] QString folder();
/// ".mp4", ".mov", ".m4v", ".avi" or ".webm", from the last segment of the path; ".mp4" for anything else.
[[nodiscard]] QString extensionOf(const QUrl& url);
/// Named by the digest of the address exactly as given, so that two spellings of one video are two files.
[[nodiscard]] QString fileOf(const QString& url);
/// The download in progress of a profile: each has its own, since profiles run side by side.
[[nodiscard]] QString partialFileOf(const QString& cacheFile, int profile);

/// The cache file of the address, if it is there and not empty.
Task<std::optional<QString>> find(QString url);

/// Answers the complete cache file, fetching it first unless it is there. Callers of one address share one
/// transfer; the progress and the cancellation of those who join a running one are not attached to it.
/// Fails with the user's wording: "视频下载已取消", "视频下载失败：HTTP " and the status, or a recoverable
/// connection failure for 502, 503, 504 and a broken connection.
Task<QString> download(QString url, Progress onProgress = {}, std::shared_ptr<Cancellation> cancellation = {});

/// Deletes the least recently modified files until the folder is within both limits. Files being downloaded are
/// neither counted nor deleted, and a file that cannot be deleted is passed over.
void prune(const QString& folder);

} // namespace quorvia::video_cache
