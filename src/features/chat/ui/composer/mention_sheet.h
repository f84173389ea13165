#pragma once

#include "base/task.h"
#include "features/chat/domain/chat_models.h"
#include "features/chat/ui/composer/mention_tracker.h"

#include <optional>

class QWidget;

namespace quorvia {

class ChatController;

/// Whom the user may mention in a group.
struct MentionCandidates {
    QList<KivGroupMember> members;
    /// Owners and managers may mention everyone.
    bool canMentionAll = false;
    /// Everyone but the user, for "@全体成员".
    QStringList allUids;
};

/// Loads the group's members under the first of its ids that the server knows. Fails with the last failure.
Task<MentionCandidates> loadMentionCandidates(ChatController* controller, KivChat chat);

/// Lets the user choose a member of the group, or everyone. None when the sheet closes without a choice.
Task<std::optional<MentionSelection>> pickMention(QWidget* context, ChatController* controller, KivChat chat);

} // namespace quorvia
