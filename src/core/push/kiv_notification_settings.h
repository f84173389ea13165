#pragma once

#include "base/task.h"

#include <optional>

namespace quorvia {

class KivNotificationSettings {
public:
    KivNotificationSettings() = delete;

    /// Always unknown: the system is not asked.
    static Task<std::optional<bool>> isEnabled();

    /// Opens the system's notification settings and answers whether that worked.
    static Task<bool> request();
};

} // namespace quorvia
