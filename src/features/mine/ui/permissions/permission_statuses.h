#pragma once

#include "base/task.h"

#include <QObject>

#include <functional>
#include <optional>

namespace quorvia {

/// Whether each system permission is granted; none where that is unknown.
struct PermissionStatuses {
    std::optional<bool> notifications;
    /// The microphone and the camera together.
    std::optional<bool> media;
    std::optional<bool> photos;

    [[nodiscard]] static Task<PermissionStatuses> read();
    [[nodiscard]] bool anyMissing() const;
};

/// The user changes permissions in another window, so they are checked again whenever this one comes forward.
void onEveryResume(QObject* owner, std::function<void()> recheck);

} // namespace quorvia
