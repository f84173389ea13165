/*
 * Shows the number of crash records not yet exported and lets the user save them. The number has
 * two sources: a count made here on opening and after each download, and the one known to the
 * owner, taken over in `sync()` when it changes. Counts made here are reported back to the owner.
 */
#include "features/mine/ui/hub/windows_crash_reports_mine_tile.h"

#include "core/diagnostics/kiv_operation_log.h"
#include "features/mine/ui/hub/mine_tile.h"
#include "shared/components/diagnostics/archive_export.h"

namespace quorvia {

WindowsCrashReportsMineTile::WindowsCrashReportsMineTile(ui::Value<int> knownCount,
                                                         std::function<void(int)> onCountChanged)
    : _knownCount(std::move(knownCount)), _onCountChanged(std::move(onCountChanged)) {
    // Shared by the button and the row. The row itself is not disabled, so `download` asks again
    // before it starts.
    const auto canDownload = [this] { return _count() > 0 && !_downloading(); };
    const auto download = [this, canDownload] {
        if (canDownload()) {
            _download();
        }
    };
    QWidget* button = ui::textButton([this] { return _downloading() ? u"正在下载…"_s : u"下载"_s; }, download,
                                     {.icon = "download"_icon, .enabled = canDownload, .size = ui::Size::Small});
    QWidget* tile = ui::tile({
        .leading =
            markedIcon("bug"_icon, false, [this] { return _count() > 0 ? ui::color::kRed : ui::color::kAccentText; }),
        .title = u"报错包"_s,
        .subtitle = [this] { return _subtitle(); },
        .trailing = ui::row({ui::badge(_count, ui::color::kRed), button}),
        .onTap = download,
    });
    setBody(ui::surface(
        tile, {.fill = [this] { return _count() > 0 ? ui::color::kRedBand : ui::color::kTransparent; }, .radius = 8}));
}

void WindowsCrashReportsMineTile::opened() {
    _recount();
}

void WindowsCrashReportsMineTile::sync() {
    const int known = _knownCount();
    // The exchange notes the new value even while the first count runs, but that count then
    // decides. Afterwards only a change is taken over: if 3 was known and a download brings the
    // count to 0, an unchanged 3 does not return.
    if (std::exchange(_lastKnownCount, known) != known && !_checking()) {
        _count = known;
    }
}

QString WindowsCrashReportsMineTile::_subtitle() const {
    if (_checking()) {
        return u"正在检查当前窗口的异常记录"_s;
    }
    return _count() > 0 ? u"有 %1 个未下载报错包，请下载后发送给维护者"_s.arg(_count()) : u"当前窗口没有待下载报错包"_s;
}

Task<> WindowsCrashReportsMineTile::_recount() {
    _count = int((co_await KivOperationLog::unexportedNativeCrashArtifacts()).size());
    // Nothing sets this again, so recounts after a download leave the subtitle as it is.
    _checking = false;
    if (_onCountChanged) {
        _onCountChanged(_count());
    }
}

Task<> WindowsCrashReportsMineTile::_download() {
    // Held to the end of the coroutine, so the button stays off until the recount is done.
    const auto downloading = _downloading.raise();
    try {
        const auto artifacts = co_await KivOperationLog::unexportedNativeCrashArtifacts();
        // Without a result there is no message, and the recount below still runs.
        if (const auto exported = co_await chooseAndExportCrashBundle(this, artifacts)) {
            ui::showMessage(this, u"已下载 %1 个报错包内容，请发送给维护者"_s.arg(exported->markerCount));
        }
    } catch (const std::exception&) {
        ui::showMessage(this, u"报错包下载失败，请重新选择保存位置"_s);
    }
    co_await _recount();
}

} // namespace quorvia
