#pragma once

#include "base/task.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quorvia {

/// Records the microphone as AAC-LC into an .m4a file. Destroying it discards a running recording.
class AudioRecorder {
public:
    struct Format {
        int bitRate = 128'000;
        int sampleRate = 44'100;
        int channels = 2;
    };

    virtual ~AudioRecorder() = default;

    /// There is a microphone to record from.
    [[nodiscard]] virtual bool mayRecord() const = 0;
    [[nodiscard]] virtual bool isRecording() const = 0;

    /// Ends when the recording runs.
    virtual Task<> start(QString path, Format format) = 0;
    /// Answers the finished file; none when nothing was being recorded.
    virtual Task<std::optional<QString>> stop() = 0;
    /// Stops and deletes the file.
    virtual Task<> cancel() = 0;
};

using AudioRecorderFactory = std::function<std::shared_ptr<AudioRecorder>()>;

} // namespace quorvia
