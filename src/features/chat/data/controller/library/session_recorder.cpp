/*
 * Creates the recorder on the first request and hands the same one to later callers, until the
 * session's disposing signal cancels a running recording and drops it.
 */
#include "features/chat/data/controller/library/session_recorder.h"

#include "base/text.h"

namespace quorvia {

SessionRecorder::SessionRecorder(SessionContext& context, AudioRecorderFactory create)
    : Collaborator(context), _create(std::move(create)) {
    connect(&context, &SessionContext::disposing, this, [this] {
        cancelRecording();
        _recorder.reset();
    });
}

std::shared_ptr<AudioRecorder> SessionRecorder::get() {
    if (!_recorder) {
        // With an empty factory the throw leaves `_recorder` null.
        _recorder = _create ? _create() : throw Error(u"当前版本不支持录音"_s);
    }
    return _recorder;
}

void SessionRecorder::cancelRecording() {
    if (_recorder && _recorder->isRecording()) {
        _recorder->cancel().ignoreFailure();
    }
}

} // namespace quorvia
