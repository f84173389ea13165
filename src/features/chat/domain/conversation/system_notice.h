#pragma once

#include "base/json.h"

#include <QString>

namespace quorvia {

/// One of the enterprise's system notices.
struct KivSystemNotice {
    QString id;
    QString title;
    QString content;

    [[nodiscard]] static KivSystemNotice fromJson(const Json& map);

    /// Whether there is anything to show.
    [[nodiscard]] bool isValid() const;
};

} // namespace quorvia
