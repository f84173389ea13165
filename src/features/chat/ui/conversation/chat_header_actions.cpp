#include "features/chat/ui/conversation/chat_header_actions.h"

#include "features/chat/data/controller/chat_controller.h"
#include "features/chat/domain/json_readers.h"
#include "features/chat/ui/conversation/chat_page.h"
#include "features/navigation/screen_opener.h"
#include "shared/components/kit/theme/painting.h"

#include <vector>

namespace quorvia {
namespace {

/// Tied to the chat page: the settings may leave the group, and then the page goes.
Task<> openGroupSettings(ChatPage* page, KivChat chat) {
    if (co_await ScreenOpener::current().openGroupSettings(page->controller(), chat)) {
        page->checkRetiredGroup();
    }
    page->refreshGroupNotice();
}

} // namespace

std::span<const ChatHeaderAction> chatHeaderActions() {
    // Each row belongs to the screen that it opens.
    static const std::vector<ChatHeaderAction> actions{
        {.icon = "people"_icon,
         .toolTip = u"群设置"_s,
         .shown = [](const ChatController&, const KivChat& chat) { return chat.isGroup(); },
         .open = [](ChatPage& page, const KivChat& chat) { openGroupSettings(&page, chat); },
         .badge = [](const ChatController& controller,
                     const KivChat& chat) { return controller.pendingGroupApplicationCount(chat); }},
    };
    return actions;
}

QString kivPendingBadgeText(qint64 count) {
    return ui::badgeText(clampToInt(count));
}

} // namespace quorvia
