/*
 * Opens the settings page over a chat, logs the action, and waits for the page's result to decide
 * whether the chat closes too.
 */
#include "features/chat/ui/settings/peer_settings_opener.h"

#include "core/diagnostics/kiv_operation_log.h"
#include "features/chat/data/controller/chat_controller.h"
#include "features/chat/domain/json_readers.h"
#include "features/chat/ui/conversation/chat_page.h"
#include "features/chat/ui/settings/peer_settings_page.h"

namespace quorvia {
Task<> openPeerSettings(ChatPage* chatPage, KivChat chat) {
    ChatController& controller = chatPage->controller();
    KivOperationLog::beginAction(
        u"peer.settings_open"_s, u"user"_s,
        {.targetId = firstText({Json(chat.peerUid().value_or(QString())), Json(peerUidOf(chat.raw()))}),
         .details = Json::object({{"cacheHit", controller.peerSettingsSnapshot(chat).has_value()}})});
    // The page pops true after a successful deletion; closing it any other way leaves no value,
    // which counts as false, so the chat stays open.
    const std::optional<bool> deleted =
        co_await ui::push<bool>(chatPage, new PeerSettingsPage(controller, chat), u"peer_settings"_s);
    if (deleted.value_or(false)) {
        chatPage->closeAfterFriendDeleted();
    }
}

} // namespace quorvia
