#pragma once

#include "host_api/host_api.h"

namespace quorvia {

namespace ui {
class Navigator;
}

/// Logs the change, and saves the log when the process may not get another chance.
void recordLifecycleState(host_api::LifecycleState state);

/// Logs every push, pop and replacement for as long as the navigator lives.
void recordNavigationOf(ui::Navigator& navigator);

} // namespace quorvia
