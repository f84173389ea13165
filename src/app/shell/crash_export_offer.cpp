/*
 * Offers to save what earlier crashes left behind. The steps wait for each other: the recovery
 * ends, the unexported artifacts are listed, the user answers, and the bundle is written.
 */
#include "app/shell/crash_export_offer.h"

#include "core/diagnostics/kiv_operation_log.h"
#include "shared/components/diagnostics/archive_export.h"
#include "shared/components/kit/kit.h"

namespace quorvia {

namespace {

ui::Dialog* offerDialog() {
    auto* dialog = new ui::Dialog(u"检测到上次异常退出"_s);
    dialog->setBody(ui::label(u"当前账号窗口的报错信息已经保留。请下载报错包给维护者，便于定位闪退原因。\n\n"
                              u"报错包可能含有瞬时内存数据，请只发送给可信维护人员；报错包和内存转储不会自动上传。"_s));
    dialog->setActions({
        dialog->cancelButton(u"稍后"_s),
        ui::filledButton(u"下载报错包"_s, [dialog] { dialog->pop(true); }, {.icon = "file-earmark-zip"_icon}),
    });
    return dialog;
}

} // namespace

Task<> offerPendingCrashExport(QWidget* context) {
    co_await KivOperationLog::waitForNativeCrashRecovery();
    const QList<KivNativeCrashArtifact> artifacts = co_await KivOperationLog::unexportedNativeCrashArtifacts();
    // The dialog is built only when there is something to export. Closing it without an answer
    // counts as a refusal.
    if (artifacts.isEmpty() || !(co_await ui::present<bool>(context, offerDialog())).value_or(false)) {
        co_return;
    }
    try {
        // An empty result ends the offer without a message; only a bundle or a failure is
        // announced.
        if (const auto bundle = co_await chooseAndExportCrashBundle(context, artifacts)) {
            ui::showMessage(context, u"报错包已下载：%1 个标记、%2 个转储，请发送给维护者"_s.arg(bundle->markerCount)
                                         .arg(bundle->dumpCount));
        }
    } catch (const std::exception&) {
        ui::showMessage(context, u"报错包下载失败，请重新选择保存位置"_s);
    }
}

} // namespace quorvia
