#pragma once

#include "features/chat/data/controller/library/audio_recorder.h"
#include "features/chat/data/controller/session/collaborator.h"

#include <memory>

namespace quorvia {

/// The one audio recorder that the session's screens share. The end of the session discards a running recording.
class SessionRecorder : public Collaborator {
public:
    SessionRecorder(SessionContext& context, AudioRecorderFactory create);

    /// Made on first use. Throws `Error` when there is no way to make one.
    [[nodiscard]] std::shared_ptr<AudioRecorder> get();
    /// Never fails.
    void cancelRecording();

private:
    AudioRecorderFactory _create;
    std::shared_ptr<AudioRecorder> _recorder;
};

} // namespace quorvia
