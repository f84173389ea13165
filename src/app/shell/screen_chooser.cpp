#include "app/shell/screen_chooser.h"

#include "app/shell/activity_records.h"
#include "app/shell/boot_page.h"
#include "core/config/app_version.h"
#include "features/auth/ui/sign_in/login_page.h"
#include "features/auth/ui/windows_version_blocked_page.h"
#include "features/home/ui/main_tab_page.h"

#include <algorithm>

namespace quorvia {

namespace {

bool retiresThisVersion(const PcUpdatePolicy& policy) {
    return policy.forced && policy.appliesTo(kAppVersion.toString());
}

} // namespace

ScreenChooser::ScreenChooser(KivAppState& appState) : _appState(appState), _choice(_choose()), _screen(_build()) {
    setBody(_screen);
    // At once and not at the next sync, so that a home never outlasts its session.
    connect(&appState, &KivAppState::changed, this, &ScreenChooser::_follow);
}

ScreenChooser::Choice ScreenChooser::_choose() const {
    if (!_appState.restored()) {
        return Splash();
    }
    if (const auto& enterprise = _appState.enterprise(); enterprise && retiresThisVersion(enterprise->pcUpdate)) {
        return enterprise->pcUpdate;
    }
    if (const auto& session = _appState.session()) {
        return Home{session->userId};
    }
    return SignIn();
}

ui::Page* ScreenChooser::_build() const {
    if (const auto* policy = std::get_if<PcUpdatePolicy>(&_choice)) {
        return new WindowsVersionBlockedPage(*policy);
    }
    if (std::holds_alternative<Home>(_choice)) {
        return new MainTabPage(_appState);
    }
    if (std::holds_alternative<SignIn>(_choice)) {
        return new LoginPage(_appState);
    }
    return new BootPage;
}

void ScreenChooser::_follow() {
    Choice choice = _choose();
    if (choice == _choice) {
        return;
    }
    _choice = std::move(choice);
    _closePagesAbove();
    _screen = _build();
    setBody(_screen);
    // The navigator does not see a sign-in lead to the home.
    if (std::holds_alternative<Home>(_choice)) {
        recordRoute(u"push"_s, _screen);
    }
}

// Their dialogs close with them. One that belongs to no screen, such as the crash offer, stays.
void ScreenChooser::_closePagesAbove() {
    const std::vector<ui::Route*> routes = ui::Navigator::of(this)->routes();
    std::for_each(routes.rbegin(), routes.rend(), [this](ui::Route* route) {
        if (route != this && route->isOpaque()) {
            route->pop();
        }
    });
}

} // namespace quorvia
