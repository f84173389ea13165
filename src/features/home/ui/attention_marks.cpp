#include "features/home/ui/attention_marks.h"

#include "base/async.h"
#include "core/diagnostics/kiv_operation_log.h"
#include "core/permissions/kiv_permission_service.h"
#include "core/platform/app_lifecycle.h"
#include "core/push/kiv_notification_settings.h"

namespace quorvia {

AttentionMarks::AttentionMarks() {
    connect(&AppLifecycle::instance(), &AppLifecycle::changed, this, [this](host_api::LifecycleState state) {
        if (state == host_api::LifecycleState::resumed) {
            _refresh();
        }
    });
    _refresh();
}

void AttentionMarks::setPermissionAttention(bool attention) {
    if (std::exchange(_permissionAttention, attention) != attention) {
        emit changed();
    }
}

void AttentionMarks::setCrashReportCount(int count) {
    if (std::exchange(_crashReportCount, count) != count) {
        emit changed();
    }
}

Task<> AttentionMarks::refreshPermissionAttention() {
    const auto [notifications, media, photos] = co_await whenAll(
        KivNotificationSettings::isEnabled(), KivPermissionService::isGranted({.microphone = true, .camera = true}),
        KivPermissionService::isGranted({.photos = true}));
    setPermissionAttention(KivPermissionService::hasMissingRequiredPermissions({notifications, media, photos}));
}

Task<> AttentionMarks::refreshCrashReportCount() {
    setCrashReportCount(static_cast<int>((co_await KivOperationLog::unexportedNativeCrashArtifacts()).size()));
}

void AttentionMarks::_refresh() {
    refreshPermissionAttention();
    refreshCrashReportCount();
}

} // namespace quorvia
