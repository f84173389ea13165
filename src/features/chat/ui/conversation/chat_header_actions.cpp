/*
 * Supplies the fixed table of title bar buttons that ChatPage::headerButtons turns into widgets. A
 * row pairs an icon with a test for whether the chat offers it and a function that opens its
 * screen. The rows keep no state of their own: tests, counts and openers get the controller or
 * page when they run. Group settings is the row that reports back, since its coroutine waits for
 * the screen and then tells the page what to check.
 */
#include "features/chat/ui/conversation/chat_header_actions.h"

#include "core/diagnostics/kiv_operation_log.h"
#include "features/chat/data/controller/chat_controller.h"
#include "features/chat/data/controller/rules/chat_identity.h"
#include "features/chat/domain/json_readers.h"
#include "features/chat/ui/call/call_overlay.h"
#include "features/chat/ui/conversation/chat_page.h"
#include "features/chat/ui/settings/peer_settings_opener.h"
#include "features/navigation/screen_opener.h"
#include "shared/components/kit/theme/painting.h"

#include <vector>

namespace quorvia {
namespace {

QString peerUid(const KivChat& chat) {
    // The chat's own field comes first; the uid read from the raw record is the fallback when that
    // field has no value.
    return firstText({Json(chat.peerUid().value_or(QString())), Json(peerUidOf(chat.raw()))});
}

/// Tied to the chat page: the settings may leave the group, and then the page goes.
Task<> openGroupSettings(ChatPage* page, KivChat chat) {
    const ChatController& controller = page->controller();
    // Logged before the screen opens, so cacheHit and pendingCount describe what the user had
    // before the settings could load or change them.
    KivOperationLog::beginAction(
        u"group.settings_open"_s, u"group"_s,
        {.targetId = positiveId(groupidForChat(chat)),
         .details = Json::object({{"cacheHit", controller.groupSettingsSnapshot(chat).has_value()},
                                  {"pendingCount", controller.pendingGroupApplicationCount(chat)}})});
    if (co_await ScreenOpener::current().openGroupSettings(page->controller(), chat)) {
        page->checkRetiredGroup();
    }
    // Runs whatever the answer was, because the notice may have been edited even when the group
    // was kept.
    page->refreshGroupNotice();
}

/// Nobody reads the report's answer.
void openChatReport(ChatPage& page, const KivChat& chat) {
    KivOperationLog::beginAction(u"chat.report_open"_s, chat.isGroup() ? u"group"_s : u"user"_s,
                                 {.targetId = chat.isGroup() ? positiveId(groupidForChat(chat)) : peerUid(chat)});
    ScreenOpener::current().openChatReport(page.controller(), chat);
}

} // namespace

std::span<const ChatHeaderAction> chatHeaderActions() {
    // Each row belongs to the screen that it opens.
    const auto peerChat = [](const ChatController&, const KivChat& chat) { return !chat.isGroup(); };
    // Built once and static, so the returned span stays valid after the call. A row without a
    // shown test is offered in every conversation. With both call types enabled, a peer chat gets
    // five buttons (search, voice, video, report, settings), and a group gets three (search,
    // report, settings).
    static const std::vector<ChatHeaderAction> actions{
        {.icon = "search"_icon,
         .toolTip = u"搜索聊天记录"_s,
         .open = [](ChatPage& page,
                    const KivChat& chat) { ScreenOpener::current().openChatHistorySearch(page.controller(), chat); }},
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
        {.icon = "flag"_icon,
         .toolTip = u"举报"_s,
         .shown = [](const ChatController&, const KivChat& chat) { return !chat.isGroup(); },
         .open = openChatReport},
        {.icon = "gear"_icon,
         .toolTip = u"聊天设置"_s,
         .shown = peerChat,
         .open = [](ChatPage& page, const KivChat& chat) { openPeerSettings(&page, chat); }},
        {.icon = "flag"_icon,
         .toolTip = u"举报群聊"_s,
         .shown = [](const ChatController&, const KivChat& chat) { return chat.isGroup(); },
         .open = openChatReport},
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
    // Clamped and not cast, as a plain narrowing could wrap: 4294967301 would turn into 5 instead
    // of a large count.
    return ui::badgeText(clampToInt(count));
}

} // namespace quorvia
