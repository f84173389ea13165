#include "core/push/kiv_notification_settings.h"

#include "base/text.h"
#include "core/platform/system_shell.h"

namespace quorvia {

Task<std::optional<bool>> KivNotificationSettings::isEnabled() {
    return Task<std::optional<bool>>::ready(std::nullopt);
}

Task<bool> KivNotificationSettings::request() {
    return SystemShell::current().open(u"ms-settings:notifications"_s);
}

} // namespace quorvia
