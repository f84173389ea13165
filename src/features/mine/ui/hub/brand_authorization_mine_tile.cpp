/*
 * Asks the enterprise whether brand accounts are offered and fills the slot with a tile only if
 * they are. The question starts in the constructor and is answered later, so the page around it
 * does not wait.
 */
#include "features/mine/ui/hub/brand_authorization_mine_tile.h"

#include "features/auth/data/kiv_app_state.h"
#include "features/mine/ui/hub/mine_tile.h"
#include "features/navigation/screen_opener.h"

namespace quorvia {

BrandAuthorizationMineTile::BrandAuthorizationMineTile(const KivAppState& appState) {
    _showIfOffered(&appState);
}

Task<> BrandAuthorizationMineTile::_showIfOffered(const KivAppState* appState) {
    try {
        if (!(co_await appState->repository().brandAccounts().brandAuthorizationProperties()).visible) {
            co_return;
        }
    } catch (const std::exception&) {
        // An enterprise that cannot say counts as offering none.
        co_return;
    }
    setContent(mineTile({.icon = "link-45deg"_icon,
                         .title = u"品牌账号授权"_s,
                         .subtitle = u"查看华为、荣耀等品牌账号的授权状态"_s,
                         .onTap = [] { ScreenOpener::current().openBrandAccountBindings(); }}));
    // The tile appears after its surroundings were built, so they are told to take notice of it.
    ui::requestSyncAround(this);
}

} // namespace quorvia
