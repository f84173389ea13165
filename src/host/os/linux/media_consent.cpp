#include "host/os/media_consent.h"

namespace quorvia::host::os {

// Linux keeps no consent store for desktop programs.
bool isMediaAccessGranted(MediaDevice /*device*/) {
    return true;
}

bool hasPrivacySettings() {
    return false;
}

} // namespace quorvia::host::os
