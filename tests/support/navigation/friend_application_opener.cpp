/*
 * Notes the peer and returns a finished task with what `draft` holds at the time of the call.
 */
#include "support/navigation/friend_application_opener.h"

namespace quorvia::testing {

Task<std::optional<KivFriendApplicationDraft>>
FriendApplicationOpener::openFriendApplication(ChatController&, const FriendApplicationPeer& peer) {
    asked.append(peer);
    return Task<std::optional<KivFriendApplicationDraft>>::ready(draft);
}

} // namespace quorvia::testing
