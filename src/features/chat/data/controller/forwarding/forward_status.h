#pragma once

#include "base/date_time.h"
#include "features/chat/data/api/forward_task_progress.h"

#include <QString>

#include <optional>

namespace quorvia {

/// What the forward banner shows.
struct ForwardStatus {
    std::optional<ForwardTaskProgress> task;
    /// A pause or a resume is on its way.
    bool controlBusy = false;
    bool refreshing = false;
    /// Set while the progress cannot be read.
    std::optional<QString> syncError;
    std::optional<Instant> updatedAt;
};

} // namespace quorvia
