#pragma once

#include "host_api/host_api.h"

#include <QString>

namespace quorvia {

namespace ui {
class Navigator;
class Route;
} // namespace ui

/// Logs the change, and saves the log when the process may not get another chance.
void recordLifecycleState(host_api::LifecycleState state);

/// Logs one step of navigation. A route with a name also becomes the log's current page.
void recordRoute(const QString& action, const ui::Route* route);

/// Logs every push, pop and replacement for as long as the navigator lives.
void recordNavigationOf(ui::Navigator& navigator);

} // namespace quorvia
