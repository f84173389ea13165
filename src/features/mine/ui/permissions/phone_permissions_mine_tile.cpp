#include "features/mine/ui/permissions/phone_permissions_mine_tile.h"

#include "features/mine/ui/hub/mine_tile.h"
#include "features/mine/ui/permissions/permission_statuses.h"
#include "features/mine/ui/permissions/phone_permissions_page.h"

namespace quorvia {

PhonePermissionsMineTile::PhonePermissionsMineTile(std::function<void(bool)> onChecked)
    : _onChecked(std::move(onChecked)) {
    onEveryResume(this, [this] { _recheck(); });
    const auto subtitle = [this] {
        return _missing() ? u"有权限未开启，点击去设置"_s : u"网络、消息推送、音视频、相册等系统权限"_s;
    };
    setBody(mineTile(
        {.icon = "toggles"_icon, .title = u"手机权限"_s, .subtitle = subtitle, .attention = _missing, .onTap = [this] {
             _openPage();
         }}));
}

void PhonePermissionsMineTile::opened() {
    _recheck();
}

Task<> PhonePermissionsMineTile::_recheck() {
    _missing = (co_await PermissionStatuses::read()).anyMissing();
    if (_onChecked) {
        _onChecked(_missing());
    }
}

Task<> PhonePermissionsMineTile::_openPage() {
    co_await ui::push(this, new PhonePermissionsPage);
    co_await _recheck();
}

} // namespace quorvia
