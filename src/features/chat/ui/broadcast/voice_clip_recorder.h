#pragma once

#include "base/clock.h"
#include "base/task.h"
#include "features/chat/ui/broadcast/broadcast_draft.h"

#include <QObject>

#include <functional>
#include <optional>

namespace quorvia {

class ChatController;

/// Records one voice clip of at most a minute with the session's shared recorder. Destroying it discards a
/// recording that runs or is still starting, so the microphone never stays on without a screen.
class VoiceClipRecorder : public QObject {
    Q_OBJECT

public:
    static constexpr int kLongestSeconds = 60;

    enum class Phase { idle, starting, recording, stopping };

    struct Listener {
        /// The recording runs.
        std::function<void()> onStarted;
        std::function<void(VoiceClip)> onClip;
        std::function<void(QString)> onNotice;
        /// Any change of the phase or of the elapsed seconds.
        std::function<void()> onChanged;
    };

    VoiceClipRecorder(ChatController& controller, Listener listener, QObject* parent = nullptr);
    ~VoiceClipRecorder() override;

    [[nodiscard]] Phase phase() const { return _phase; }
    [[nodiscard]] bool isRecording() const { return _phase == Phase::recording; }
    [[nodiscard]] int elapsedSeconds() const { return _elapsed; }

    /// Stops a running recording, else starts one. Ignored while a start or a stop is pending.
    void toggle();
    Task<> start();
    Task<> stop();

private:
    void _setPhase(Phase phase);
    void _tick();

    ChatController& _controller;
    Listener _listener;
    Phase _phase = Phase::idle;
    std::optional<Duration> _startedAt;
    int _elapsed = 0;
    Timer _ticker;
};

} // namespace quorvia
