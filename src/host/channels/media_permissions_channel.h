#pragma once

#include "host/os/media_consent.h"
#include "host_api/host_api.h"

#include <QUrl>

#include <functional>

namespace quorvia::host {

/// Answers false where the system has no such page.
[[nodiscard]] bool openSystemSettings(const QUrl& page);

/// Says whether the microphone and the camera may be used, and leads the user to the page that allows them.
struct MediaPermissionsChannel {
    std::function<bool(os::MediaDevice)> isGranted = os::isMediaAccessGranted;
    std::function<bool(const QUrl&)> openPage = openSystemSettings;

    [[nodiscard]] host_api::Reply operator()(const host_api::MethodCall& call) const;
};

} // namespace quorvia::host
