#include "shared/components/diagnostics/archive_export.h"

#include "base/clock.h"
#include "core/diagnostics/export/zip_archive.h"
#include "core/diagnostics/kiv_operation_log.h"
#include "shared/components/kit/pickers/file_picker.h"

namespace quorvia {

Task<std::optional<QString>> chooseArchivePath(ScreenContext context, QString title, QString suggestedName) {
    const std::optional<QString> path = co_await ui::pickSavePath(
        context.widget(), {.title = title, .suggestedName = suggestedName, .extensions = {u"zip"_s}});
    co_return path && !isBlank(*path) ? std::optional(withZipSuffix(*path)) : std::nullopt;
}

Task<std::optional<KivWindowsCrashExport>>
chooseAndExportCrashBundle(ScreenContext context, std::optional<QList<KivNativeCrashArtifact>> artifacts) {
    if (!artifacts) {
        artifacts = co_await KivOperationLog::nativeCrashArtifacts();
    }
    if (artifacts->isEmpty()) {
        co_return std::nullopt;
    }
    const std::optional<QString> path = co_await chooseArchivePath(
        context, u"下载Quorvia报错包"_s, KivWindowsCrashBundle::suggestedFileName(Clock::current().nowMs()));
    if (!path) {
        co_return std::nullopt;
    }
    co_return co_await KivWindowsCrashBundle::exportToPath(*path, *artifacts);
}

} // namespace quorvia
