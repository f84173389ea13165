#pragma once

#include "base/task.h"
#include "features/chat/domain/directory/contact.h"
#include "shared/components/kit/kit.h"

#include <optional>

/// What the screens about friends have in common.
namespace quorvia {

class ChatController;

/// The absolute address of an avatar, or the empty text.
[[nodiscard]] QString avatarUrlOf(const ChatController& controller, const std::optional<QString>& avatar);

/// Says that the curfew is in force, and takes no room while it is not.
QWidget* friendCurfewNotice(const ChatController& controller);

/// A grey line in the middle, in place of an empty list.
QWidget* emptyListHint(ui::Text text, int spaceAbove = 32);

/// A row in place of a list that failed to load; a tap tries again.
QWidget* retryTile(ui::Text title, ui::Text error, ui::Action onRetry);

/// Opens the conversation with a friend, then closes `page`, which lies over the chat view, and runs `onOpenChat`.
Task<> leaveForChat(ui::Page* page, ChatController* controller, KivContact contact, ui::Action onOpenChat);

} // namespace quorvia
