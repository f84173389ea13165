#pragma once

#include "base/task.h"

namespace quorvia {

/// Sends the chat's sound cues to the host. A cue that the host cannot play is dropped without a failure.
class KivChatSounds {
public:
    KivChatSounds() = delete;

    static Task<> messageReceived();
    static Task<> recordStarted();
    static Task<> recordSent();
    static Task<> startIncomingRingtone();
    static Task<> startOutgoingRingback();
    static Task<> stopRinging();
};

} // namespace quorvia
