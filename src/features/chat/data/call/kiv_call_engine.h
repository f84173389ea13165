#pragma once

#include "base/async.h"
#include "features/chat/data/call/rtc_engine.h"
#include "features/chat/domain/chat_models.h"

#include <QObject>

#include <functional>
#include <memory>
#include <span>

namespace quorvia {

/// The audio and video of one channel at a time. It checks the devices, keeps the microphone published and renews
/// the token. Must be owned by a `std::shared_ptr`: leaving and releasing finish after their caller is gone.
class KivCallEngine : public QObject, public std::enable_shared_from_this<KivCallEngine> {
public:
    /// Any of them may be empty, but for `tokenProvider`. None is called after `dispose`, until the next join.
    struct Callbacks {
        std::function<void()> onJoined;
        std::function<void(qint64 uid)> onRemoteJoined;
        std::function<void()> onRemoteLeft;
        std::function<void(qint64 uid)> onRemoteLeftUid;
        std::function<Task<QString>(QString channel, qint64 uid)> tokenProvider;
        std::function<void(const QString& reason)> onDisconnected;
        /// Gets a text for the user.
        std::function<void(const QString& message)> onError;
    };

    struct Join {
        QString appId;
        QString channel;
        QString token;
        KivCallType type = KivCallType::audio;
        qint64 uid = 0;
        bool meeting = false;
        /// What the user chose while the call rang.
        bool muted = false;
        bool cameraOff = false;
    };

    KivCallEngine(Callbacks callbacks, Clock& clock, RtcEngineFactory createEngine = createRtcEngine);

    /// For the video views; null until the first join.
    [[nodiscard]] RtcEngine* engine() const { return _engine.get(); }

    Task<> initialize(QString appId);
    /// Asks to join; `onJoined` confirms it. A leave meanwhile ends it without a failure.
    /// After a failure the caller leaves.
    Task<> join(Join request);
    /// Neither fails. Leaving keeps the engine for the next call.
    Task<> leave();
    Task<> dispose();

    Task<> setMuted(bool muted);
    Task<> setCameraOff(bool off);
    Task<> switchCamera();

private:
    /// One stay in a channel. A leave ends it, and whatever still works for it stops at its next step.
    struct Stay;
    using StayPtr = std::shared_ptr<Stay>;
    using Step = std::function<Task<>()>;

    Task<> _initialize(QString appId);
    void _listenTo(RtcEngine& engine);
    Task<> _startMedia(StayPtr stay);
    Task<> _runWhileIn(StayPtr stay, std::span<const Step> steps);
    Task<> _applyCamera(StayPtr stay);
    Task<> _closeEngine();
    Task<> _stopMedia(StayPtr stay);

    void _handleJoined();
    void _handleUserJoined(qint64 uid);
    void _handleUserOffline(qint64 uid);
    void _handleTokenExpiring();
    void _handleConnectionState(RtcEngine::ConnectionState state, const QString& reason);
    void _handleError(const QString& code, const QString& message);
    void _handleLocalAudioState(RtcEngine::LocalAudioState state, const QString& reason);
    void _handlePublishState(RtcEngine::PublishState before, RtcEngine::PublishState after);

    Task<> _renewToken(StayPtr stay, bool reportOnFailure);
    void _scheduleLocalAudioRecovery(const QString& reason);
    Task<> _restoreLocalAudioPublishing(StayPtr stay, QString reason);
    [[nodiscard]] bool _isJoined() const;

    Callbacks _callbacks;
    RtcEngineFactory _createEngine;
    std::shared_ptr<RtcEngine> _engine;
    QString _appId;
    /// Engines are made and released one at a time.
    TaskQueue _lifeCycle;
    int _disposals = 0;
    StayPtr _stay;
    bool _cameraWasTurnedOff = false;
    Timer _audioRecoveryTimer;
};

} // namespace quorvia
