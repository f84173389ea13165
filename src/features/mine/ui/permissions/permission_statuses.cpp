#include "features/mine/ui/permissions/permission_statuses.h"

#include "core/permissions/kiv_permission_service.h"
#include "core/platform/app_lifecycle.h"
#include "core/push/kiv_notification_settings.h"

namespace quorvia {

Task<PermissionStatuses> PermissionStatuses::read() {
    const auto notifications = KivNotificationSettings::isEnabled();
    const auto media = KivPermissionService::isGranted({.microphone = true, .camera = true});
    const auto photos = KivPermissionService::isGranted({.photos = true});
    co_return {.notifications = co_await notifications, .media = co_await media, .photos = co_await photos};
}

bool PermissionStatuses::anyMissing() const {
    return KivPermissionService::hasMissingRequiredPermissions({notifications, media, photos});
}

void onEveryResume(QObject* owner, std::function<void()> recheck) {
    QObject::connect(&AppLifecycle::instance(), &AppLifecycle::changed, owner,
                     [recheck = std::move(recheck)](host_api::LifecycleState state) {
                         if (state == host_api::LifecycleState::resumed) {
                             recheck();
                         }
                     });
}

} // namespace quorvia
