#pragma once

#include "base/clock.h"
#include "base/text.h"
#include "core/config/build_settings.h"
#include "core/storage/session_store.h"

#include <memory>

namespace quorvia {

/// The few preferences that all profiles share. Other processes write them too, so open them anew for each use.
[[nodiscard]] inline std::shared_ptr<SessionStore> openCommonPreferences() {
    const SessionStore::Location location{.folder = BuildSettings::current().supportFolder + u"/common"_s};
    return std::make_shared<SessionStore>(location, Clock::current());
}

} // namespace quorvia
