#pragma once

#include "base/task.h"
#include "features/chat/domain/conversation/chat.h"
#include "features/chat/domain/message/message.h"

#include <QPoint>
#include <QStringList>

#include <functional>
#include <vector>

class QWidget;

namespace quorvia {

class ChatController;

/// What the menu on a member's avatar may offer, in its order.
enum class KivGroupAvatarAction { mention, toggleManager, toggleMute, remove };

/// The owner manages everyone but itself, a manager plain members only; whom nobody knows may only be mentioned.
[[nodiscard]] std::vector<KivGroupAvatarAction> kivGroupAvatarActions(int myRole, int targetRole, bool targetRoleKnown);

/// The ids under which the server may know the conversation's group, most likely first, each once.
[[nodiscard]] QStringList activeGroupidCandidates(const KivChat& chat);

/// Inserts "@name " at the composer's cursor and records the mention of the uid.
using MentionAction = std::function<void(const QString& uid, const QString& name)>;

/// Opens the menu at the pointer for the sender of a message in the open group, once the user's own role there is
/// known, and carries out the choice. Nothing for one's own messages or outside a group. Ends with `page`.
Task<> openGroupAvatarActions(QWidget* page, ChatController* controller, KivMessage message, QPoint position,
                              MentionAction mention);

} // namespace quorvia
