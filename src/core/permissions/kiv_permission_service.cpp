/*
 * Asks the host over the media permissions channel about microphone, camera and photo access, and
 * opens the matching settings. Settings pages fall back to Windows addresses when the host has no
 * handler.
 */
#include "core/permissions/kiv_permission_service.h"

#include "base/text.h"
#include "core/platform/host_channel.h"
#include "core/platform/system_shell.h"

namespace quorvia {

using host_api::kMediaPermissionsChannel;

namespace {

// Kinds that are not wanted are sent as false rather than left out.
host_api::Arguments argumentsFor(MediaKinds kinds) {
    return {{u"microphone"_s, kinds.microphone}, {u"camera"_s, kinds.camera}, {u"photos"_s, kinds.photos}};
}

/// None when the host has no handler.
Task<std::optional<bool>> openSettingsThroughHost(bool camera) {
    try {
        const auto answer = co_await callHost(kMediaPermissionsChannel,
                                              {u"openSettings"_s, {{u"microphone"_s, true}, {u"camera"_s, camera}}});
        co_return hostValueAs<bool>(answer).value_or(false);
    } catch (const MissingHostHandlerException&) {
        co_return std::nullopt;
    } catch (const HostCallException&) {
        co_return false;
    }
}

} // namespace

Task<std::optional<bool>> KivPermissionService::isGranted(MediaKinds kinds) {
    // An answer that is no bool stays empty, meaning unknown, whereas requestMedia() turns it into
    // false.
    co_return hostValueAs<bool>(
        co_await callHostBestEffort(kMediaPermissionsChannel, {u"status"_s, argumentsFor(kinds)}));
}

Task<bool> KivPermissionService::requestMedia(QString feature, MediaKinds kinds) {
    // With nothing to ask for, the request counts as granted and the host is not called.
    if (!kinds.microphone && !kinds.camera && !kinds.photos) {
        co_return true;
    }
    host_api::Arguments arguments = argumentsFor(kinds);
    arguments.emplace(u"feature"_s, feature);
    const auto answer = co_await callHostBestEffort(kMediaPermissionsChannel, {u"request"_s, arguments});
    co_return hostValueAs<bool>(answer).value_or(false);
}

Task<bool> KivPermissionService::openSettings(bool camera) {
    // The test is whether the host answered, not what it said: a false from the host is final, and
    // only a missing handler leads to the fallback.
    if (const std::optional<bool> opened = co_await openSettingsThroughHost(camera)) {
        co_return *opened;
    }
    co_return co_await SystemShell::current().open(u"ms-settings:privacy-microphone"_s);
}

Task<bool> KivPermissionService::openNetworkSettings() {
    return SystemShell::current().open(u"ms-settings:network-status"_s);
}

bool KivPermissionService::hasMissingRequiredPermissions(const QList<std::optional<bool>>& answers) {
    // Unknown answers do not count as missing: true with unknown gives false, while true with
    // false gives true.
    return answers.contains(std::optional(false));
}

} // namespace quorvia
