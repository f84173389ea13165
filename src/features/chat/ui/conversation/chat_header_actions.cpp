#include "features/chat/ui/conversation/chat_header_actions.h"

#include "features/chat/data/controller/chat_controller.h"
#include "features/chat/domain/json_readers.h"
#include "features/chat/ui/call/call_overlay.h"
#include "features/chat/ui/conversation/chat_page.h"
#include "features/chat/ui/settings/peer_settings_opener.h"
#include "shared/components/kit/theme/painting.h"

#include <vector>

namespace quorvia {

std::span<const ChatHeaderAction> chatHeaderActions() {
    // Each row belongs to the screen that it opens.
    const auto oneToOne = [](const ChatController&, const KivChat& chat) { return !chat.isGroup(); };
    static const std::vector<ChatHeaderAction> actions{
        {.icon = "telephone"_icon,
         .toolTip = u"语音通话"_s,
         .shown = [](const ChatController& controller,
                     const KivChat& chat) { return !chat.isGroup() && controller.voiceCallEnabled(); },
         .open = [](ChatPage& page,
                    const KivChat&) { startCallWithPermission(&page, &page.controller(), KivCallType::audio); }},
        {.icon = "camera-video"_icon,
         .toolTip = u"视频通话"_s,
         .shown = [](const ChatController& controller,
                     const KivChat& chat) { return !chat.isGroup() && controller.videoCallEnabled(); },
         .open = [](ChatPage& page,
                    const KivChat&) { startCallWithPermission(&page, &page.controller(), KivCallType::video); }},
        {.icon = "gear"_icon,
         .toolTip = u"聊天设置"_s,
         .shown = oneToOne,
         .open = [](ChatPage& page, const KivChat& chat) { openPeerSettings(&page, chat); }},
    };
    return actions;
}

QString kivPendingBadgeText(qint64 count) {
    return ui::badgeText(clampToInt(count));
}

} // namespace quorvia
