#include "core/network/connection_admission.h"

#include "base/clock.h"
#include "base/files.h"
#include "base/text.h"
#include "base/worker.h"
#include "core/config/build_settings.h"
#include "core/os/file_lock.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <functional>
#include <optional>
#include <system_error>

namespace quorvia {
namespace {

constexpr Duration kShortestSpacing = 250ms;
constexpr Duration kLongestSpacing = 5s;
/// A slot further ahead was written under a clock that has since been set back.
constexpr qint64 kHorizonMs = 120'000;

std::optional<qint64> readNextSlot(const QString& path) {
    try {
        return parseInteger(QString::fromLatin1(readFile(path)));
    } catch (const FileException&) {
        return std::nullopt;
    }
}

/// `now` is asked only once the lock is held, since waiting for it takes time.
Duration reserve(const QDir& folder, Duration spacing, const std::function<qint64()>& now) {
    folder.mkpath(u"."_s);
    const QString stem = folder.filePath(u"quorvia-windows-connection-admission"_s);
    const os::FileLock lock(QFileInfo(stem + u".lock"_s).filesystemFilePath());

    const qint64 nowMs = now();
    const qint64 next = readNextSlot(stem + u".next"_s).value_or(nowMs);
    const qint64 granted = next > nowMs && next <= nowMs + kHorizonMs ? next : nowMs;
    writeFileAtomically(stem + u".next"_s, QByteArray::number(granted + toMilliseconds(spacing)) + '\n');
    return std::chrono::milliseconds(granted - nowMs);
}

} // namespace

Task<Duration> KivWindowsConnectionAdmission::reserveSlot(Duration spacing) {
    // The clock belongs to the UI thread, so the worker is told its time and measures what has passed since.
    const auto now = [askedAtMs = Clock::current().nowMs(), asked = std::chrono::steady_clock::now()] {
        return askedAtMs + toMilliseconds(std::chrono::floor<Duration>(std::chrono::steady_clock::now() - asked));
    };
    return runOnWorker([now, folder = BuildSettings::current().temporaryFolder,
                        spacing = std::clamp(spacing, kShortestSpacing, kLongestSpacing)] {
        try {
            return reserve(QDir(folder), spacing, now);
        } catch (const FileException&) {
            return Duration::zero();
        } catch (const std::system_error&) {
            return Duration::zero();
        }
    });
}

} // namespace quorvia
