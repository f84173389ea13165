#pragma once

#include "base/clock.h"
#include "features/auth/data/kiv_app_state.h"

namespace quorvia {

/// Builds and connects the services of the process, keeps their routing fresh, and shuts the diagnostics down.
class CoreServices {
public:
    CoreServices();
    CoreServices(const CoreServices&) = delete;
    CoreServices& operator=(const CoreServices&) = delete;
    ~CoreServices();

    [[nodiscard]] KivAppState& appState() { return _appState; }

private:
    KivAppState _appState;
    Timer _manifestTimer;
};

} // namespace quorvia
