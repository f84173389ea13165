#pragma once

#include "base/task.h"

#include <QList>
#include <QString>

#include <optional>

namespace quorvia {

struct MediaKinds {
    bool microphone = false;
    bool camera = false;
    bool photos = false;
};

/// Access to the microphone and the camera, which the user grants in the system's privacy settings.
/// A missing or failing host never makes one of these fail.
class KivPermissionService {
public:
    KivPermissionService() = delete;

    /// None when it is unknown.
    static Task<std::optional<bool>> isGranted(MediaKinds kinds);

    /// Answers whether the access is allowed; where it is not, the host opens the privacy settings.
    /// `feature` names what needs it, for the record.
    static Task<bool> requestMedia(QString feature, MediaKinds kinds);

    // Both answer whether the settings page was opened.
    static Task<bool> openSettings(bool camera = false);
    static Task<bool> openNetworkSettings();

    /// An unknown answer does not count as missing.
    [[nodiscard]] static bool hasMissingRequiredPermissions(const QList<std::optional<bool>>& answers);
};

} // namespace quorvia
