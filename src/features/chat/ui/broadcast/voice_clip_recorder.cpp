#include "features/chat/ui/broadcast/voice_clip_recorder.h"

#include "base/error_hook.h"
#include "base/text.h"
#include "core/config/build_settings.h"
#include "core/permissions/kiv_permission_service.h"
#include "features/chat/data/controller/chat_controller.h"

#include <QDir>
#include <QFile>
#include <QPointer>

#include <algorithm>
#include <memory>

namespace quorvia {
namespace {

using namespace std::chrono_literals;

const AudioRecorder::Format kClipFormat{.bitRate = 128'000, .sampleRate = 44'100, .channels = 2};

/// Not bound to the screen: when it went away while the microphone was opening, the recording that started is
/// discarded here, since nothing else knows of it.
Task<bool> startOrDiscard(std::shared_ptr<AudioRecorder> recorder, QString path, QPointer<QObject> owner) {
    co_await recorder->start(path, kClipFormat);
    if (!owner) {
        co_await recorder->cancel();
        co_return false;
    }
    co_return true;
}

/// Not bound to the screen either: a clip that nobody will keep is deleted.
Task<std::optional<QString>> stopOrDiscard(std::shared_ptr<AudioRecorder> recorder, QPointer<QObject> owner) {
    std::optional<QString> path = co_await recorder->stop();
    if (!owner && path) {
        QFile::remove(*path);
        co_return std::nullopt;
    }
    co_return path;
}

int wholeSecondsSince(Duration start) {
    return int(std::chrono::duration_cast<std::chrono::seconds>(Clock::current().elapsed() - start).count());
}

} // namespace

VoiceClipRecorder::VoiceClipRecorder(ChatController& controller, Listener listener, QObject* parent)
    : QObject(parent), _controller(controller), _listener(std::move(listener)) {}

VoiceClipRecorder::~VoiceClipRecorder() {
    _ticker.stop();
    if (_phase == Phase::recording) {
        _controller.cancelChatAudioRecording();
    }
}

void VoiceClipRecorder::toggle() {
    if (_phase == Phase::recording) {
        stop();
    } else if (_phase == Phase::idle) {
        start();
    }
}

Task<> VoiceClipRecorder::start() {
    if (_phase != Phase::idle) {
        co_return;
    }
    _setPhase(Phase::starting);
    try {
        const bool granted = co_await KivPermissionService::requestMedia(u"群发语音"_s, {.microphone = true});
        const std::shared_ptr<AudioRecorder> recorder = _controller.chatAudioRecorder();
        if (!granted || !recorder->mayRecord()) {
            _setPhase(Phase::idle);
            _listener.onNotice(u"请允许麦克风权限后再录音"_s);
            co_return;
        }
        const QString path = BuildSettings::current().temporaryFolder + u"/kiv_mass_voice_"_s +
                             QString::number(Clock::current().nowMs()) + u".m4a"_s;
        co_await startOrDiscard(recorder, path, QPointer<QObject>(this));
        _startedAt = Clock::current().elapsed();
        _elapsed = 0;
        _ticker.startPeriodic(1s, [this] { _tick(); });
        _setPhase(Phase::recording);
        _listener.onStarted();
    } catch (const std::exception& failure) {
        _setPhase(Phase::idle);
        _listener.onNotice(u"录音失败："_s + errorText(failure));
    }
}

Task<> VoiceClipRecorder::stop() {
    if (_phase != Phase::recording) {
        co_return;
    }
    _ticker.stop();
    const std::optional<Duration> startedAt = std::exchange(_startedAt, std::nullopt);
    _setPhase(Phase::stopping);
    try {
        const std::optional<QString> path =
            co_await stopOrDiscard(_controller.chatAudioRecorder(), QPointer<QObject>(this));
        _setPhase(Phase::idle);
        if (!path || !startedAt) {
            co_return;
        }
        auto file = std::make_shared<VoiceClipFile>(*path);
        const int seconds = wholeSecondsSince(*startedAt);
        if (seconds < 1) {
            _listener.onNotice(u"录音时间太短"_s);
            co_return;
        }
        _elapsed = 0;
        _listener.onClip({.file = std::move(file), .seconds = std::clamp(seconds, 1, kLongestSeconds)});
        _listener.onChanged();
    } catch (const std::exception& failure) {
        _setPhase(Phase::idle);
        _listener.onNotice(u"停止录音失败："_s + errorText(failure));
    }
}

void VoiceClipRecorder::_setPhase(Phase phase) {
    _phase = phase;
    _listener.onChanged();
}

void VoiceClipRecorder::_tick() {
    if (!_startedAt) {
        return;
    }
    _elapsed = wholeSecondsSince(*_startedAt);
    _listener.onChanged();
    if (_elapsed >= kLongestSeconds) {
        stop();
    }
}

} // namespace quorvia
