#include "shared/components/update/app_update_prompter.h"

#include "core/config/app_version.h"
#include "shared/components/kit/kit.h"

#include <QPointer>

#include <utility>

namespace quorvia {

namespace {

class UpdateDialog : public ui::Dialog {
public:
    UpdateDialog(AppUpdateService* service, KivAppUpdate update)
        : Dialog(update.forced ? u"发现强制更新"_s : u"发现新版本"_s), _service(service), _update(std::move(update)) {
        setDismissable(!_update.forced);
        setBody(ui::column(
            {
                ui::heading(u"%1 → %2"_s.arg(kAppVersionWithBuild, _update.version)),
                ui::caption(u"端标识："_s + AppUpdateService::clientLabel()),
                _update.content.isEmpty() ? nullptr : ui::padded({0, 8, 0, 0}, ui::label(_update.content)),
            },
            {.gap = 4}));
        setActions({_update.forced ? nullptr : cancelButton(u"稍后更新"_s),
                    ui::filledButton(u"下载更新"_s, [this] { _openUpdateUrl(); })});
    }

private:
    Task<> _openUpdateUrl() {
        if (!_service || !co_await _service->openDownloadPage(_update)) {
            ui::showMessage(this, u"更新地址无效，请联系管理员配置下载地址"_s);
        } else if (!_update.forced) {
            pop();
        }
    }

    QPointer<AppUpdateService> _service;
    KivAppUpdate _update;
};

} // namespace

Task<> AppUpdatePrompter::checkAndPrompt(ScreenContext context, bool showNoUpdate) {
    if (_prompting) {
        co_return;
    }
    try {
        const KivAppUpdate update = co_await check();
        if (showNoUpdate && context.isOpen()) {
            co_await markSeen(update);
        }
        if (update.updateAvailable && context.isOpen()) {
            co_await _offer(context.widget(), update);
        } else if (showNoUpdate) {
            context.showMessage(u"当前已是最新版本 %1"_s.arg(kAppVersionWithBuild));
        }
    } catch (const std::exception& failure) {
        if (showNoUpdate) {
            context.showMessage(u"检查更新失败："_s + errorText(failure));
        }
    }
}

Task<> AppUpdatePrompter::_offer(QWidget* context, KivAppUpdate update) {
    // Of two checks that overlapped, the first has the dialog.
    if (std::exchange(_prompting, true)) {
        co_return;
    }
    const Finally closed(this, [this] { _prompting = false; });
    co_await ui::present(context, new UpdateDialog(this, update));
}

} // namespace quorvia
