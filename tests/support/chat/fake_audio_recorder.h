#pragma once

#include "base/error_hook.h"
#include "features/chat/data/controller/library/audio_recorder.h"

#include <QByteArray>
#include <QFile>

#include <optional>

namespace quorvia::testing {

/// Writes a file that stands for the recording. A test may hold the start or the stop, or make the start fail.
class FakeAudioRecorder final : public AudioRecorder {
public:
    bool mayRecord() const override { return allowed; }
    bool isRecording() const override { return recording; }

    Task<> start(QString path, Format format) override {
        ++starts;
        lastFormat = format;
        this->path = path;
        if (startFailure) {
            const Completer<> failed;
            failed.fail(Error(*startFailure));
            return failed.task();
        }
        if (pendingStart) {
            const Task<> started = pendingStart->task();
            started.whenDone([this] { _begin(); });
            return started;
        }
        _begin();
        return Task<>::ready();
    }

    Task<std::optional<QString>> stop() override {
        if (!recording) {
            return Task<std::optional<QString>>::ready(std::nullopt);
        }
        recording = false;
        if (pendingStop) {
            const Completer<std::optional<QString>> stopped;
            pendingStop->task().whenDone([stopped, path = path] { stopped.complete(path); });
            return stopped.task();
        }
        return Task<std::optional<QString>>::ready(path);
    }

    Task<> cancel() override {
        ++cancels;
        if (recording) {
            recording = false;
            QFile::remove(path);
        }
        return Task<>::ready();
    }

    bool allowed = true;
    bool recording = false;
    int starts = 0;
    int cancels = 0;
    QString path;
    Format lastFormat;
    QByteArray content = "voice";
    std::optional<QString> startFailure;
    /// While set, a start waits for it.
    std::optional<Completer<>> pendingStart;
    /// While set, a stop waits for it before it hands over the file.
    std::optional<Completer<>> pendingStop;

private:
    void _begin() {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(content);
        }
        recording = true;
    }
};

} // namespace quorvia::testing
