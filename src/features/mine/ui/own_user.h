#pragma once

#include <QString>

namespace quorvia {

class KivAppState;
struct AuthSession;

/// The signed-in user; every field is empty without a session.
[[nodiscard]] AuthSession ownUser(const KivAppState& appState);
[[nodiscard]] QString ownDisplayName(const KivAppState& appState);
/// An absolute address, or empty for none.
[[nodiscard]] QString ownAvatarUrl(const KivAppState& appState);

} // namespace quorvia
