#include "features/mine/ui/permissions/phone_permissions_page.h"

#include "core/diagnostics/traced_action.h"
#include "core/permissions/kiv_permission_service.h"
#include "core/push/kiv_notification_settings.h"
#include "features/mine/ui/hub/mine_tile.h"

namespace quorvia {

namespace {

const QString kOpenSettingsText = u"去设置"_s;

Task<bool> tracedRequest(const QString& action, const QString& target, Task<bool> (*request)(),
                         const QString& refusal) {
    return traced({action, u"system_settings"_s, {.targetId = target, .page = u"phone_permissions"_s}}, request,
                  [refusal](bool granted) {
                      return granted ? ActionFinish{} : ActionFinish{.result = u"error"_s, .message = refusal};
                  });
}

Task<bool> requestMicrophoneAndCamera() {
    return KivPermissionService::requestMedia(u"音视频通话"_s, {.microphone = true, .camera = true});
}

Task<bool> requestPhotos() {
    return KivPermissionService::requestMedia(u"相册"_s, {.photos = true});
}

QString stateText(std::optional<bool> granted) {
    if (!granted) {
        return kOpenSettingsText;
    }
    return *granted ? u"已开启"_s : u"未开启，点击开启"_s;
}

struct StatusTileOptions {
    ui::Icon icon;
    QString title;
    QString subtitle;
    ui::Value<std::optional<bool>> status;
    ui::Condition busy;
    ui::Action onTap;
};

QWidget* permissionStatusTile(const StatusTileOptions& options) {
    const auto refused = [status = options.status] { return status() == false; };
    QWidget* state = ui::label(
        [status = options.status] { return stateText(status()); },
        [refused] { return refused() ? ui::type::kSecondary.in(ui::color::kRedText) : ui::type::kSecondary; });
    return ui::tile({.leading = markedIcon(options.icon, refused, ui::color::kAccentText, ui::color::kRed),
                     .title = options.title,
                     .subtitle = options.subtitle,
                     .trailing = state,
                     .chevron = true,
                     .enabled = [busy = options.busy] { return !busy(); },
                     .onTap = options.onTap});
}

} // namespace

PhonePermissionsPage::PhonePermissionsPage() {
    onEveryResume(this, [this] { _recheck(); });
    setTitle(u"手机权限"_s);
    setBackground(ui::color::kCanvas);
    setBody(ui::form({
        ui::label(u"在这里统一管理本应用需要的手机权限。首次点击会申请权限；若曾拒绝，会引导前往系统设置。"_s,
                  ui::type::kSecondary),
        ui::section({
            permissionStatusTile({.icon = "wifi"_icon,
                                  .title = u"网络权限"_s,
                                  .subtitle = u"联网权限已随应用启用；可在此切换无线网络或移动数据"_s,
                                  .busy = _busy,
                                  .onTap = [this] { _openNetworkSettings(); }}),
            _statusTile({.icon = "bell"_icon,
                         .title = u"消息推送"_s,
                         .subtitle = u"新消息、好友请求和来电提醒"_s,
                         .status = &PermissionStatuses::notifications,
                         .logAction = u"notification.settings.open"_s,
                         .logTarget = u"notifications"_s,
                         .request = &KivNotificationSettings::request}),
            _statusTile({.icon = "camera-video"_icon,
                         .title = u"音视频权限"_s,
                         .subtitle = u"麦克风、语音通话、视频通话和企业会议"_s,
                         .status = &PermissionStatuses::media,
                         .logAction = u"media.permissions.open"_s,
                         .logTarget = u"microphone_camera"_s,
                         .request = &requestMicrophoneAndCamera}),
            _statusTile({.icon = "images"_icon,
                         .title = u"相册权限"_s,
                         .subtitle = u"选择、发送和保存图片"_s,
                         .status = &PermissionStatuses::photos,
                         .logAction = u"photos.permissions.open"_s,
                         .logTarget = u"photos"_s,
                         .request = &requestPhotos}),
        }),
        ui::section({ui::tile({.leading = markedIcon("gear"_icon, false),
                               .title = u"系统权限总设置"_s,
                               .subtitle = u"直接打开手机系统中的本应用权限页面"_s,
                               .trailing = ui::icon("box-arrow-up-right"_icon, 14, ui::color::kHintText),
                               .onTap = [this] { _openAllSettings(); }})}),
    }));
    _recheck();
}

QWidget* PhonePermissionsPage::_statusTile(const Permission& permission) {
    return permissionStatusTile({.icon = permission.icon,
                                 .title = permission.title,
                                 .subtitle = permission.subtitle,
                                 .status = [this, status = permission.status] { return _statuses().*status; },
                                 .busy = _busy,
                                 .onTap = [this, permission] { _request(permission); }});
}

Task<> PhonePermissionsPage::_recheck() {
    _statuses = co_await PermissionStatuses::read();
}

Task<> PhonePermissionsPage::_request(Permission permission) {
    if (_busy()) {
        co_return;
    }
    const auto busy = _busy.raise();
    const bool granted =
        co_await tracedRequest(permission.logAction, permission.logTarget, permission.request, u"权限未开启"_s);
    co_await _recheck();
    if (!granted) {
        ui::showMessage(this, u"权限未开启，请按提示前往系统设置"_s);
    }
}

Task<> PhonePermissionsPage::_openNetworkSettings() {
    const QString refusal = u"无法打开网络设置"_s;
    if (!co_await tracedRequest(u"network.settings.open"_s, u"network"_s, &KivPermissionService::openNetworkSettings,
                                refusal)) {
        ui::showMessage(this, refusal);
    }
}

Task<> PhonePermissionsPage::_openAllSettings() {
    if (!co_await KivPermissionService::openSettings()) {
        ui::showMessage(this, u"无法打开系统权限设置"_s);
    }
}

} // namespace quorvia
