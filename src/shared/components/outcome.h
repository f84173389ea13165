#pragma once

#include "base/task.h"

#include <QString>

class QWidget;

namespace quorvia {

/// Awaits `change`, then tells `success` in the message bar of `page`, or the user's wording of the failure. Never
/// fails.
Task<> tellOutcome(QWidget* page, Task<> change, QString success);

} // namespace quorvia
