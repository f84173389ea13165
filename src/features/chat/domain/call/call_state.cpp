/*
 * Derives a new call state from an old one without touching the old one.
 */
#include "features/chat/domain/call/call_state.h"

#include "features/chat/domain/record_support.h"

namespace quorvia {

// A field without a value means "no change", so clearing a text such as the reason takes an empty
// string. A field added to Changes needs its own line here, or its change is silently lost.
KivCallState KivCallState::copyWith(const Changes& changes) const {
    KivCallState next = *this;
    replaceIfGiven(next.mode, changes.mode);
    replaceIfGiven(next.callId, changes.callId);
    replaceIfGiven(next.reason, changes.reason);
    replaceIfGiven(next.joined, changes.joined);
    replaceIfGiven(next.remoteJoined, changes.remoteJoined);
    replaceIfGiven(next.remoteAgoraUid, changes.remoteAgoraUid);
    replaceIfGiven(next.muted, changes.muted);
    replaceIfGiven(next.cameraOff, changes.cameraOff);
    replaceIfGiven(next.speakerOn, changes.speakerOn);
    replaceIfGiven(next.minimized, changes.minimized);
    replaceIfGiven(next.elapsedSeconds, changes.elapsedSeconds);
    return next;
}

} // namespace quorvia
