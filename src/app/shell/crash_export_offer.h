#pragma once

#include "base/task.h"

class QWidget;

namespace quorvia {

/// Offers to save the reports of the host's crashes that were never exported, if there are any.
Task<> offerPendingCrashExport(QWidget* context);

} // namespace quorvia
