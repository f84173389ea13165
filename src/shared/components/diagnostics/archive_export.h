#pragma once

#include "base/task.h"
#include "core/diagnostics/export/kiv_windows_crash_bundle.h"
#include "shared/components/screen_context.h"

#include <QList>
#include <QString>

#include <optional>

namespace quorvia {

/// Asks where to save a ZIP archive. Answers a path that ends in ".zip", or none when the user cancels.
Task<std::optional<QString>> chooseArchivePath(ScreenContext context, QString title, QString suggestedName);

/// Asks where to save the crash bundle and writes it, by default with all of the profile's crashes.
/// None when there is nothing to export or the user cancels; fails when the bundle cannot be written.
Task<std::optional<KivWindowsCrashExport>>
chooseAndExportCrashBundle(ScreenContext context, std::optional<QList<KivNativeCrashArtifact>> artifacts = {});

} // namespace quorvia
