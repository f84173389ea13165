#include "features/chat/ui/conversation/chat_header_actions.h"

#include "features/chat/domain/json_readers.h"
#include "features/chat/ui/conversation/chat_page.h"
#include "features/navigation/screen_opener.h"
#include "shared/components/kit/theme/painting.h"

#include <vector>

namespace quorvia {

std::span<const ChatHeaderAction> chatHeaderActions() {
    // Each row belongs to the screen that it opens.
    static const std::vector<ChatHeaderAction> actions{
        {.icon = "search"_icon,
         .toolTip = u"搜索聊天记录"_s,
         .open = [](ChatPage& page,
                    const KivChat& chat) { ScreenOpener::current().openChatHistorySearch(page.controller(), chat); }},
        {.icon = "flag"_icon,
         .toolTip = u"举报"_s,
         .shown = [](const ChatController&, const KivChat& chat) { return !chat.isGroup(); },
         .open = [](ChatPage& page,
                    const KivChat& chat) { ScreenOpener::current().openChatReport(page.controller(), chat); }},
        {.icon = "flag"_icon,
         .toolTip = u"举报群聊"_s,
         .shown = [](const ChatController&, const KivChat& chat) { return chat.isGroup(); },
         .open = [](ChatPage& page,
                    const KivChat& chat) { ScreenOpener::current().openChatReport(page.controller(), chat); }},
    };
    return actions;
}

QString kivPendingBadgeText(qint64 count) {
    return ui::badgeText(clampToInt(count));
}

} // namespace quorvia
