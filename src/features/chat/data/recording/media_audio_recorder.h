#pragma once

#include "features/chat/data/controller/library/audio_recorder.h"

#include <QObject>

#include <memory>

class QAudioInput;
class QMediaCaptureSession;
class QMediaRecorder;

namespace quorvia {

/// Records the system's default microphone with the platform's media framework, which it sets up on first use.
class MediaAudioRecorder final : public QObject, public AudioRecorder {
    Q_OBJECT

public:
    MediaAudioRecorder();
    ~MediaAudioRecorder() override;

    [[nodiscard]] bool mayRecord() const override;
    [[nodiscard]] bool isRecording() const override;

    Task<> start(QString path, Format format) override;
    Task<std::optional<QString>> stop() override;
    Task<> cancel() override;

    /// Makes one for the controller.
    [[nodiscard]] static AudioRecorderFactory factory();

private:
    void _setUp();

    std::unique_ptr<QMediaCaptureSession> _session;
    std::unique_ptr<QAudioInput> _input;
    std::unique_ptr<QMediaRecorder> _recorder;
    QString _path;
};

/// Lets a recorder that is set up to write `path` begin, and completes once it records. One that neither begins nor
/// fails within 5 s is stopped and its file removed, and the start fails.
Task<> startMediaRecorder(QMediaRecorder& recorder, const QString& path);

} // namespace quorvia
