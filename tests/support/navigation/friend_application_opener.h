#pragma once

#include "support/navigation/null_screen_opener.h"

#include <QList>

namespace quorvia::testing {

/// Answers every friend request that a screen asks the user to write with `draft`, as a user who sends it at once
/// would, and notes whom each was for. A draft of none is a user who went back.
class FriendApplicationOpener : public NullScreenOpener {
public:
    Task<std::optional<KivFriendApplicationDraft>> openFriendApplication(ChatController& controller,
                                                                         const FriendApplicationPeer& peer) override;

    std::optional<KivFriendApplicationDraft> draft = KivFriendApplicationDraft{.greeting = "你好，我是林晓"};
    QList<FriendApplicationPeer> asked;
};

} // namespace quorvia::testing
