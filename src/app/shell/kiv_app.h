#pragma once

#include "app/shell/core_services.h"
#include "shared/components/diagnostics/kiv_ui_performance_monitor.h"
#include "shared/components/kit/binding/view.h"

#include <memory>

namespace quorvia {

class DeviceApprovalWatcher;
class ScreenOpener;

namespace ui {
class Navigator;
}

/// The root view: the services of the process, and the navigator that shows every screen.
class KivApp final : public ui::View {
    Q_OBJECT

public:
    KivApp();
    ~KivApp() override;

    [[nodiscard]] KivAppState& appState() { return _services.appState(); }

protected:
    void opened() override;

private:
    KivUiPerformanceMonitor _performanceMonitor;
    CoreServices _services;
    /// Owned here and not left to the widget tree, as its screens must go before the services they use.
    std::unique_ptr<ui::Navigator> _navigator;
    std::unique_ptr<ScreenOpener> _screenOpener;
    std::unique_ptr<DeviceApprovalWatcher> _approvalWatcher;
};

} // namespace quorvia
