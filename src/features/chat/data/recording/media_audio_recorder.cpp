#include "features/chat/data/recording/media_audio_recorder.h"

#include "base/async.h"
#include "base/error_hook.h"
#include "base/text.h"

#include <QAudioDevice>
#include <QAudioInput>
#include <QFile>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMediaFormat>
#include <QMediaRecorder>
#include <QPointer>
#include <QUrl>

namespace quorvia {
namespace {

using namespace std::chrono_literals;

/// A media framework that lacks what it needs may neither start nor report a failure.
constexpr Duration kLongestStart = 5s;

/// The recorder's own wording is for developers; the user learns what failed and the reason in brief.
Error recordingError(const QString& detail) {
    return Error(trim(detail).isEmpty() ? u"麦克风无法录音"_s : u"麦克风无法录音（"_s + trim(detail) + u"）"_s);
}

/// Completes once the recorder reaches `state`, and fails on its first error.
Task<> reached(QMediaRecorder& recorder, QMediaRecorder::RecorderState state) {
    if (recorder.recorderState() == state) {
        return Task<>::ready();
    }
    const Completer<> done;
    auto connections = std::make_shared<QList<QMetaObject::Connection>>();
    const auto finish = [connections] {
        for (const QMetaObject::Connection& connection : std::as_const(*connections)) {
            QObject::disconnect(connection);
        }
    };
    connections->append(QObject::connect(&recorder, &QMediaRecorder::recorderStateChanged, &recorder,
                                         [done, state, finish](QMediaRecorder::RecorderState now) {
                                             if (now == state) {
                                                 finish();
                                                 done.complete();
                                             }
                                         }));
    connections->append(QObject::connect(&recorder, &QMediaRecorder::errorOccurred, &recorder,
                                         [done, finish](QMediaRecorder::Error, const QString& text) {
                                             finish();
                                             done.fail(recordingError(text));
                                         }));
    connections->append(QObject::connect(&recorder, &QObject::destroyed, [done, finish] {
        finish();
        done.fail(recordingError(u"录音已中止"_s));
    }));
    return done.task();
}

} // namespace

MediaAudioRecorder::MediaAudioRecorder() = default;

MediaAudioRecorder::~MediaAudioRecorder() {
    if (isRecording()) {
        _recorder->stop();
        QFile::remove(_path);
    }
}

AudioRecorderFactory MediaAudioRecorder::factory() {
    return [] { return std::make_shared<MediaAudioRecorder>(); };
}

bool MediaAudioRecorder::mayRecord() const {
    return !QMediaDevices::audioInputs().isEmpty();
}

bool MediaAudioRecorder::isRecording() const {
    return _recorder && _recorder->recorderState() == QMediaRecorder::RecordingState;
}

void MediaAudioRecorder::_setUp() {
    if (_recorder) {
        return;
    }
    _session = std::make_unique<QMediaCaptureSession>();
    _input = std::make_unique<QAudioInput>();
    _recorder = std::make_unique<QMediaRecorder>();
    _session->setAudioInput(_input.get());
    _session->setRecorder(_recorder.get());
}

Task<> MediaAudioRecorder::start(QString path, Format format) {
    if (isRecording()) {
        return Task<>::ready();
    }
    if (!mayRecord()) {
        const Completer<> refused;
        refused.fail(Error(u"没有可用的麦克风"_s));
        return refused.task();
    }
    _setUp();
    _input->setDevice(QMediaDevices::defaultAudioInput());
    QMediaFormat container(QMediaFormat::Mpeg4Audio);
    container.setAudioCodec(QMediaFormat::AudioCodec::AAC);
    _recorder->setMediaFormat(container);
    _recorder->setEncodingMode(QMediaRecorder::ConstantBitRateEncoding);
    _recorder->setAudioBitRate(format.bitRate);
    _recorder->setAudioSampleRate(format.sampleRate);
    _recorder->setAudioChannelCount(format.channels);
    _recorder->setOutputLocation(QUrl::fromLocalFile(path));
    _path = path;
    return startMediaRecorder(*_recorder, path);
}

Task<> startMediaRecorder(QMediaRecorder& recorder, const QString& path) {
    const Task<> running = withTimeout(reached(recorder, QMediaRecorder::RecordingState), kLongestStart);
    recorder.record();
    const Completer<> started;
    running.whenDone([started, running, recorder = QPointer<QMediaRecorder>(&recorder), path] {
        try {
            running.result();
            started.complete();
        } catch (const TimeoutException&) {
            if (recorder) {
                recorder->stop();
            }
            QFile::remove(path);
            started.fail(recordingError(u"启动超时"_s));
        } catch (...) {
            started.fail(std::current_exception());
        }
    });
    return started.task();
}

Task<std::optional<QString>> MediaAudioRecorder::stop() {
    if (!isRecording()) {
        return Task<std::optional<QString>>::ready(std::nullopt);
    }
    const Completer<std::optional<QString>> finished;
    Task<> stopped = reached(*_recorder, QMediaRecorder::StoppedState);
    _recorder->stop();
    stopped.whenDone([finished, stopped, recorder = _recorder.get(), path = _path] {
        try {
            stopped.result();
            const QString written = recorder->actualLocation().toLocalFile();
            finished.complete(written.isEmpty() ? path : written);
        } catch (const std::exception& failure) {
            finished.fail(Error(errorText(failure)));
        }
    });
    return finished.task();
}

Task<> MediaAudioRecorder::cancel() {
    if (!isRecording()) {
        co_return;
    }
    const QString path = _path;
    const Task<> stopped = reached(*_recorder, QMediaRecorder::StoppedState);
    _recorder->stop();
    co_await stopped;
    // The framework may name the file only once it is written.
    const QString written = _recorder->actualLocation().toLocalFile();
    QFile::remove(written.isEmpty() ? path : written);
}

} // namespace quorvia
