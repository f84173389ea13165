#pragma once

#include "base/task.h"
#include "shared/components/kit/binding/state.h"
#include "shared/components/kit/binding/view.h"

namespace quorvia {

/// Lets the user save the local logs for the maintainers and, after a crash, the crash bundle. Uploads nothing.
class WindowsDiagnosticsButton : public ui::View {
public:
    WindowsDiagnosticsButton();

private:
    Task<> _lookForCrashes();
    Task<> _exportDiagnostics();
    Task<> _downloadCrashBundle();

    ui::State<bool> _exporting{this};
    ui::State<bool> _downloading{this};
    ui::State<bool> _crashBundleAvailable{this};
};

} // namespace quorvia
