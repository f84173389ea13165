#pragma once

namespace quorvia::host::os {

enum class MediaDevice { microphone, camera };

/// Whether the user's privacy settings let desktop programs use the device. Never prompts.
[[nodiscard]] bool isMediaAccessGranted(MediaDevice device);

/// Whether the system has settings pages on which the user can change that.
[[nodiscard]] bool hasPrivacySettings();

} // namespace quorvia::host::os
