#pragma once

#include "base/task.h"

#include <QString>

#include <optional>

class QWidget;

namespace quorvia {

/// How long an owner or manager mutes a group member.
enum class GroupMemberMuteChoice {
    /// A timed mute of `kGroupMemberMuteHourSeconds`.
    oneHour,
    /// Until it is lifted.
    permanent,
};

inline constexpr int kGroupMemberMuteHourSeconds = 3600;

/// "oneHour" or "permanent", as the operation log records the duration.
[[nodiscard]] QString groupMemberMuteChoiceName(GroupMemberMuteChoice choice);

/// Asks how long to mute a member who is not muted yet. Nothing when the user cancels or dismisses it; the caller
/// then does nothing further.
Task<std::optional<GroupMemberMuteChoice>> showGroupMemberMuteChoiceDialog(QWidget* context);

} // namespace quorvia
