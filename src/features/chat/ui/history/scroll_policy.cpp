/*
 * Keeps the history at its newest message while the user is there, and otherwise counts arrivals.
 */
#include "features/chat/ui/history/scroll_policy.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace quorvia {

bool isNearLatestMessages(double maxExtent, double position) {
    return std::isfinite(position) && std::isfinite(maxExtent) && maxExtent - position <= ScrollPolicy::kNearEnd;
}

bool ScrollPolicy::listChanged(qsizetype count, const QString& lastKey) {
    const qsizetype before = std::exchange(_count, count);
    const bool lastChanged = std::exchange(_lastKey, lastKey) != lastKey;
    if (count == 0 || before == 0) {
        setFollowing(true);
        return count > 0;
    }
    // Growth from 10 to 13 adds 3; a new last key without growth still adds 1. Older messages put
    // in at the top leave the last key, and so the count, alone.
    if (lastChanged && !_following) {
        _newMessagesBelow += std::max<qsizetype>(count - before, 1);
    }
    return lastChanged && _following;
}

void ScrollPolicy::setFollowing(bool following) {
    _following = following;
    if (following) {
        _newMessagesBelow = 0;
    }
}

} // namespace quorvia
