#include "features/home/ui/main_tab_page.h"

#include "core/network/api_client.h"
#include "shared/components/image/kiv_safe_avatar.h"

namespace quorvia {

MainTabPage::MainTabPage(KivAppState& appState) : _appState(appState) {
    const auto avatarUrl = [this] {
        return _appState.repository().apiClient()->resourceUrl(_user().avatar.value_or(QString())).value_or(QString());
    };
    const auto enterpriseName = [this] {
        return _appState.enterprise() ? _appState.enterprise()->displayName() : QString();
    };
    watch(&appState, &KivAppState::changed);
    setBackground(ui::color::kCanvas);
    setBody(ui::centered(ui::column(
        {
            new KivSafeAvatar({.url = avatarUrl, .radius = 36}),
            ui::label([this] { return _user().nick; }, ui::type::kHeadline),
            ui::label(enterpriseName, ui::type::kSecondary),
            ui::gap(24),
            ui::outlinedButton(u"退出登录"_s, [this] { _signOut(); }, {.busy = _signingOut}),
        },
        {.align = ui::Align::Center})));
}

Task<> MainTabPage::_signOut() {
    const auto signingOut = _signingOut.raise();
    co_await _appState.logout();
}

} // namespace quorvia
