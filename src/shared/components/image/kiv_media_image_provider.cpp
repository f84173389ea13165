/*
 * Finds, loads and remembers decoded pictures in one process-wide cache. A request is trimmed and
 * joined with its decode target into a key; a lookup answers from memory alone, while a load
 * checks the local file's time, reads the source, decodes it and stores the result. Failures are
 * kept apart from the pictures and count for 30 seconds. The cache is made on first use and
 * dropped before Qt ends.
 */
#include "shared/components/image/kiv_media_image_provider.h"

#include "base/async.h"
#include "base/before_qt_ends.h"
#include "base/files.h"
#include "base/text.h"
#include "base/worker.h"
#include "core/media/kiv_media_cache.h"

#include <QCache>
#include <QDateTime>
#include <QFileInfo>
#include <QHash>

#include <memory>
#include <optional>

namespace quorvia {

namespace {

constexpr qsizetype kMaxCachedBytes = 96LL * 1024 * 1024;
constexpr qsizetype kMaxRememberedFailures = 1024;
constexpr auto kFailureMemory = 30s;

struct PictureKey {
    KivMediaImageProvider source;
    DecodeTarget target;

    friend bool operator==(const PictureKey&, const PictureKey&) = default;
    friend size_t qHash(const PictureKey& key, size_t seed = 0) {
        // Takes the length of the bytes, not their content, and leaves out the fit. Keys that
        // differ only in these share a hash and are told apart by the full comparison.
        return qHashMulti(seed, key.source.url, key.source.localPath, key.source.bytes.size(), key.target.box);
    }
};

/// When the file was last changed, or none if there is no such file.
Task<std::optional<QDateTime>> modificationTimeOf(const QString& path) {
    if (path.isEmpty()) {
        return Task<std::optional<QDateTime>>::ready();
    }
    return runOnWorker([path] {
        const QFileInfo file(path);
        return file.isFile() ? std::optional(file.lastModified()) : std::nullopt;
    });
}

class PictureCache : public QObject {
public:
    [[nodiscard]] SharedPicture find(const PictureKey& key) const {
        // This does not look at the file, so a picture of a file that has since changed is still
        // found until a load replaces it.
        const Entry* entry = _entries.object(key);
        return entry ? entry->picture : nullptr;
    }

    Task<SharedPicture> load(const PictureKey& key) {
        // Nothing else removes finished loads from the map. Those still running must stay, so that
        // a second request for the same key meets them.
        _loads.removeIf([](const auto& load) { return !load.value().isRunning(); });
        return _loads[key].run([&] { return _load(key); });
    }

    [[nodiscard]] bool failedRecently(const KivMediaImageProvider& source) const {
        // Failures are stored under the default target, so one failure counts for every size of
        // the source.
        const Instant* failedAt = _failures.object({source});
        return failedAt && std::chrono::abs(Clock::current().now() - *failedAt) < kFailureMemory;
    }

private:
    struct Entry {
        SharedPicture picture;
        std::optional<QDateTime> localFileTime;
    };

    Task<SharedPicture> _load(PictureKey key) {
        const std::optional<QDateTime> localFileTime = co_await modificationTimeOf(key.source.localPath);
        // An entry serves only while the file time is the same. A file that has appeared, changed
        // or gone since forces a new read; without a file both times are empty and match.
        if (const Entry* entry = _entries.object(key); entry && entry->localFileTime == localFileTime) {
            co_return entry->picture;
        }
        SharedPicture picture;
        try {
            picture = co_await Picture::decode(co_await _read(key.source, localFileTime.has_value()), key.target);
        } catch (const std::exception&) {
            _noteFailure(key.source);
            throw;
        }
        if (picture) {
            _failures.remove({key.source});
            // The cost is in bytes. QCache deletes an entry at once if it alone exceeds the limit,
            // so the result is returned from the local pointer.
            _entries.insert(key, new Entry{picture, localFileTime}, picture->sizeInBytes() + key.source.bytes.size());
        } else {
            _noteFailure(key.source);
        }
        co_return picture;
    }

    Task<QByteArray> _read(KivMediaImageProvider source, bool hasLocalFile) {
        // With no source at all this returns the empty bytes, which decode to a null picture
        // rather than an error.
        if (!source.bytes.isEmpty() || (!hasLocalFile && source.url.isEmpty())) {
            co_return source.bytes;
        }
        const QString file = hasLocalFile ? source.localPath : co_await KivMediaCache::download(source.url);
        co_return co_await runOnWorker([file] { return readFile(file); });
    }

    void _noteFailure(const KivMediaImageProvider& source) {
        if (source.bytes.isEmpty()) {
            _failures.insert({source}, new Instant(Clock::current().now()));
        }
    }

    QCache<PictureKey, Entry> _entries{kMaxCachedBytes};
    QCache<PictureKey, Instant> _failures{kMaxRememberedFailures};
    QHash<PictureKey, SingleFlight<SharedPicture>> _loads;
};

std::unique_ptr<PictureCache> instance;

PictureCache& cache() {
    if (!instance) {
        runBeforeQtEnds(&KivMediaImageProvider::clearCache);
        instance = std::make_unique<PictureCache>();
    }
    return *instance;
}

} // namespace

KivMediaImageProvider KivMediaImageProvider::trimmed() const {
    return {trim(url), trim(localPath), bytes};
}

SharedPicture KivMediaImageProvider::cachedImage(DecodeTarget target) const {
    return cache().find({trimmed(), target});
}

Task<SharedPicture> KivMediaImageProvider::loadImage(DecodeTarget target) const {
    return cache().load({trimmed(), target});
}

bool KivMediaImageProvider::failedRecently() const {
    return cache().failedRecently(trimmed());
}

void KivMediaImageProvider::clearCache() {
    // Running loads leave the map too. Pictures that others still hold live on through their
    // shared pointers.
    instance.reset();
}

} // namespace quorvia
