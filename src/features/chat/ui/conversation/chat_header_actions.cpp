#include "features/chat/ui/conversation/chat_header_actions.h"

#include "features/chat/domain/json_readers.h"
#include "shared/components/kit/theme/painting.h"

#include <vector>

namespace quorvia {

std::span<const ChatHeaderAction> chatHeaderActions() {
    // Each row belongs to the screen that it opens.
    static const std::vector<ChatHeaderAction> actions{};
    return actions;
}

QString kivPendingBadgeText(qint64 count) {
    return ui::badgeText(clampToInt(count));
}

} // namespace quorvia
