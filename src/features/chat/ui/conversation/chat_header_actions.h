#pragma once

#include "features/chat/domain/conversation/chat.h"
#include "shared/components/kit/theme/icon.h"

#include <QString>

#include <functional>
#include <span>

namespace quorvia {

class ChatController;
class ChatPage;

/// One button of the chat page's title bar, for the conversation that the page shows.
struct ChatHeaderAction {
    ui::Icon icon;
    /// Also its accessible name.
    QString toolTip;
    /// Whether the conversation offers it.
    std::function<bool(const ChatController&, const KivChat&)> shown;
    /// Opens its page over the chat page, which it may tell how it went.
    std::function<void(ChatPage&, const KivChat&)> open;
    /// A count on the icon, shown while it is above 0.
    std::function<qint64(const ChatController&, const KivChat&)> badge;
};

/// The buttons in their order from left to right.
[[nodiscard]] std::span<const ChatHeaderAction> chatHeaderActions();

/// Empty below 1, the number up to 99, else "99+".
[[nodiscard]] QString kivPendingBadgeText(qint64 count);

} // namespace quorvia
