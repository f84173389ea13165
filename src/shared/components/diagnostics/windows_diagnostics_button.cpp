/*
 * Shows a button that saves a diagnostics archive and, once a lookup has found native crash
 * artifacts, a second one that saves the crash bundle. Both presses run the same way: a busy state
 * is raised, the user chooses where to save, the export runs, and a message gives the counts or
 * the failure. The states are bound to the labels and to whether the buttons are enabled, so the
 * coroutines never touch the buttons themselves.
 */
#include "shared/components/diagnostics/windows_diagnostics_button.h"

#include "base/clock.h"
#include "core/diagnostics/export/diagnostics_archive.h"
#include "core/diagnostics/kiv_operation_log.h"
#include "shared/components/diagnostics/archive_export.h"
#include "shared/components/kit/kit.h"

#include <optional>
#include <utility>

namespace quorvia {

namespace {

struct ExportButton {
    ui::Icon icon;
    QString label;
    QString busyLabel;
};

// `busy` is captured by reference and must outlive the button, which holds here because the states
// are members of the view. `button` is copied, since callers pass a temporary.
QWidget* exportButton(const ExportButton& button, const ui::State<bool>& busy, ui::Action onPress) {
    return ui::textButton([button, &busy] { return busy() ? button.busyLabel : button.label; }, std::move(onPress),
                          {.icon = button.icon,
                           .enabled = [&busy] { return !busy(); },
                           .tone = ui::Tone::Neutral,
                           .size = ui::Size::Small});
}

/// Is no member of the view, since an export that the user has confirmed must not end with the screen.
Task<std::optional<DiagnosticsExport>> chooseAndExportDiagnostics(ScreenContext context) {
    // One time stamp serves both the suggested file name and the export, so the two agree however
    // long the user takes to choose.
    const qint64 timeStamp = Clock::current().nowMs();
    const std::optional<QString> path =
        co_await chooseArchivePath(context, u"导出Quorvia诊断包"_s, u"quorvia-diagnostics-%1.zip"_s.arg(timeStamp));
    // An empty result means that the user chose no path. The caller then shows neither success nor
    // failure.
    if (!path) {
        co_return std::nullopt;
    }
    co_return co_await exportDiagnosticsArchive(*path, timeStamp);
}

} // namespace

WindowsDiagnosticsButton::WindowsDiagnosticsButton() {
    setBody(ui::flow(
        {
            exportButton({"file-earmark-zip"_icon, u"导出诊断包"_s, u"正在导出…"_s}, _exporting,
                         [this] { _exportDiagnostics(); }),
            ui::shownWhile(_crashBundleAvailable, exportButton({"bug"_icon, u"下载报错包"_s, u"正在下载…"_s},
                                                               _downloading, [this] { _downloadCrashBundle(); })),
        },
        {.gap = 8, .justify = ui::Align::Center}));
    // The lookup runs once for each view, so artifacts that appear later are not noticed until a
    // new view is built.
    _lookForCrashes();
}

Task<> WindowsDiagnosticsButton::_lookForCrashes() {
    _crashBundleAvailable = !(co_await KivOperationLog::nativeCrashArtifacts()).isEmpty();
}

Task<> WindowsDiagnosticsButton::_exportDiagnostics() {
    // The returned value is held until the coroutine ends, which spans the choice of the path as
    // well as the export.
    const auto exporting = _exporting.raise();
    try {
        if (const auto exported = co_await chooseAndExportDiagnostics(this)) {
            ui::showMessage(this, u"诊断包已导出：操作日志 %1 条，启动诊断 %2 条"_s.arg(exported->operationLineCount)
                                      .arg(exported->startupEntryCount));
        }
    } catch (const std::exception&) {
        ui::showMessage(this, u"诊断包导出失败，请重新选择保存位置"_s);
    }
}

// Works like `_exportDiagnostics` but with a state of its own, so one button can be busy while the
// other stays usable.
Task<> WindowsDiagnosticsButton::_downloadCrashBundle() {
    const auto downloading = _downloading.raise();
    try {
        if (const auto exported = co_await chooseAndExportCrashBundle(this)) {
            ui::showMessage(this, u"报错包已下载：%1 个标记、%2 个转储，请发送给维护者"_s.arg(exported->markerCount)
                                      .arg(exported->dumpCount));
        }
    } catch (const std::exception&) {
        ui::showMessage(this, u"报错包下载失败，请重新选择保存位置"_s);
    }
}

} // namespace quorvia
