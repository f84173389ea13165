/*
 * Assembles the window: the navigator as its body, then the observers, the first screen, and last
 * the restored state.
 */
#include "app/shell/kiv_app.h"

#include "app/shell/activity_records.h"
#include "app/shell/app_screen_opener.h"
#include "app/shell/crash_export_offer.h"
#include "app/shell/device_approval_watcher.h"
#include "app/shell/screen_chooser.h"
#include "shared/components/diagnostics/kiv_interaction_tracker.h"
#include "shared/components/kit/kit.h"

#include <QLocale>

namespace quorvia {

// appState() already works here, since _services is declared, and therefore built, before these
// two members.
KivApp::KivApp()
    : _navigator(std::make_unique<ui::Navigator>()),
      _screenOpener(std::make_unique<AppScreenOpener>(*_navigator, appState())) {
    _performanceMonitor.start();
    setWindowTitle(u"Quorvia"_s);
    setLocale(QLocale(QLocale::Chinese, QLocale::China));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setBody(_navigator.get());
    new KivInteractionTracker(_navigator.get());
    // Connected before the first screen is set, so that no step is missed.
    recordNavigationOf(*_navigator);

    auto* chooser = new ScreenChooser(appState());
    _navigator->replaceAll(chooser);
    _approvalWatcher = std::make_unique<DeviceApprovalWatcher>(appState(), *chooser);
    // Comes after the watcher has connected to the state's changes, so that it notices a restored
    // sign-in.
    appState().restore();
}

KivApp::~KivApp() {
    _performanceMonitor.dispose();
}

void KivApp::opened() {
    offerPendingCrashExport(_navigator.get());
}

} // namespace quorvia
