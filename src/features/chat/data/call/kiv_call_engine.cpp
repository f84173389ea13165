/*
 * Runs the media of a call on top of an `RtcEngine`. A join puts a new `Stay` into `_stay`, winds
 * down the previous one, gets an engine through `_lifeCycle` and then runs the start steps in
 * order. Leaving, disposing or joining again replaces `_stay`, and waiting work compares its own
 * stay with it to learn that it should stop. The engine's signals come back through the handlers,
 * which renew the token, retry the microphone or inform the callbacks.
 */
#include "features/chat/data/call/kiv_call_engine.h"

#include "core/diagnostics/kiv_operation_log.h"
#include "core/network/network_error.h"
#include "features/chat/data/call/call_diagnostics.h"

#include <QScopeGuard>

#include <array>
#include <vector>

namespace quorvia {
namespace {

constexpr int kFullVolume = 100;
constexpr int kAudioRecoveryAttempts = 3;
// The wait grows with the attempt: 350 ms, 700 ms, then 1050 ms.
constexpr Duration kAudioRecoveryStep = 350ms;

// Only the callback decides `Arguments`. Without `type_identity_t`, a `const QString&` parameter
// and a temporary `QString` would deduce different types and not compile. The callback is a copy,
// so it may drop the object that holds the original.
template <class... Arguments>
void notify(std::function<void(Arguments...)> callback, std::type_identity_t<Arguments>... arguments) {
    if (callback) {
        callback(arguments...);
    }
}

/// One step of winding down, whose failure must not keep the next from running.
Task<> attempt(std::function<Task<>()> step) {
    // The step is also called inside the try, so a throw before it has returned a task is caught
    // too.
    try {
        co_await step();
    } catch (const std::exception&) {
        // There is nobody left to tell, and nothing else to try.
    }
}

} // namespace

// Shared by the join, the handlers and the audio work. It is compared by pointer, so a second join
// to the same channel is still a different stay.
struct KivCallEngine::Stay {
    /// `muted` and `cameraOff` follow the user's switches.
    Join request;
    // Null until the join has its engine. The stay holds its own reference, so its media can be
    // stopped even when `_engine` has moved on.
    std::shared_ptr<RtcEngine> engine;
    bool previewing = false;
    // Like `previewing`, it is set before the engine is asked, so an interrupted or failed start
    // is still wound down.
    bool joinRequested = false;
    bool joined = false;
    // What the last options said, not whether the camera is on now.
    bool cameraPublished = false;
    bool renewingToken = false;
    bool restoringAudio = false;
    bool microphoneFailureReported = false;
    int audioRecoveryAttempt = 0;

    [[nodiscard]] bool isVideo() const { return request.type == KivCallType::video; }
    [[nodiscard]] bool canRenewToken() const { return !request.channel.isEmpty() && request.uid > 0; }
    /// The options that the engine is about to get.
    [[nodiscard]] RtcEngine::MediaOptions publish() {
        // This changes the stay, so call it only when the result goes to the engine. A video call
        // with the camera off gets false for publishing but true for subscribing.
        cameraPublished = isVideo() && !request.cameraOff;
        return {.publishCameraTrack = cameraPublished, .autoSubscribeVideo = isVideo()};
    }
    // Grants three new attempts and lets a later failure be reported again.
    void forgetAudioFailures() {
        audioRecoveryAttempt = 0;
        microphoneFailureReported = false;
    }
};

KivCallEngine::KivCallEngine(Callbacks callbacks, Clock& clock, RtcEngineFactory createEngine)
    : _callbacks(std::move(callbacks)), _createEngine(std::move(createEngine)), _audioRecoveryTimer(clock) {}

Task<> KivCallEngine::initialize(QString appId) {
    return _lifeCycle.add([self = shared_from_this(), appId] { return self->_initialize(appId); });
}

Task<> KivCallEngine::_initialize(QString appId) {
    // The check runs inside the queue, so a second call that waited behind the first finds the
    // engine which that one made.
    if (_engine && _appId == appId) {
        call::logSuccess(u"agora_initialize_skipped"_s, Json::object({{"reason", "already_initialized"}}));
        co_return;
    }
    // Remembered so that a dispose during the waits below can be noticed.
    const int disposals = _disposals;
    // A join that is waiting for this engine has none yet, and goes on.
    if (_stay && _stay->engine) {
        co_await leave();
    }
    co_await _closeEngine();
    _appId = appId;
    co_await call::nativeCheckpoint(u"agora_initialize_start"_s, Json::object({{"appIdPresent", !isBlank(appId)}}));
    try {
        const std::shared_ptr<RtcEngine> engine = _createEngine();
        co_await engine->initialize(appId);
        // After a dispose the engine stays unheard but is still stored, because the `_closeEngine`
        // that the dispose queued has to find it in order to release it.
        if (disposals == _disposals) {
            _listenTo(*engine);
        }
        _engine = engine;
        call::logSuccess(u"agora_initialize_success"_s);
    } catch (const std::exception& failure) {
        call::logFailure(u"agora_initialize_failed"_s, errorText(failure), Json::object({{"stack", Q_FUNC_INFO}}));
        throw;
    }
}

void KivCallEngine::_listenTo(RtcEngine& engine) {
    // `this` is the context of each connection, so a single `disconnect(this)` on the engine cuts
    // them all.
    const auto on = [this, &engine]<class... Arguments>(void (RtcEngine::*signal)(Arguments...),
                                                        void (KivCallEngine::*handler)(Arguments...)) {
        connect(&engine, signal, this, [this, handler](Arguments... arguments) {
            // A callback may drop the last reference to this object.
            const auto keptAlive = shared_from_this();
            (this->*handler)(arguments...);
        });
    };
    on(&RtcEngine::joinChannelSuccess, &KivCallEngine::_handleJoined);
    on(&RtcEngine::errorOccurred, &KivCallEngine::_handleError);
    on(&RtcEngine::localAudioStateChanged, &KivCallEngine::_handleLocalAudioState);
    on(&RtcEngine::audioPublishStateChanged, &KivCallEngine::_handlePublishState);
    on(&RtcEngine::userJoined, &KivCallEngine::_handleUserJoined);
    on(&RtcEngine::userOffline, &KivCallEngine::_handleUserOffline);
    on(&RtcEngine::tokenPrivilegeWillExpire, &KivCallEngine::_handleTokenExpiring);
    on(&RtcEngine::connectionStateChanged, &KivCallEngine::_handleConnectionState);
}

Task<> KivCallEngine::join(Join request) {
    // A pending retry acts on whatever `_stay` is when it fires, so it must not survive into the
    // new stay.
    _audioRecoveryTimer.stop();
    const StayPtr stay = std::make_shared<Stay>(request);
    // The new stay is in place before the wait, which ends the old one's work at once and lets a
    // leave during the wait cancel this join.
    co_await _stopMedia(std::exchange(_stay, stay));
    if (_stay != stay) {
        co_return;
    }
    try {
        co_await initialize(request.appId);
    } catch (const std::exception&) {
        // A failure that comes after this stay has ended is no longer the caller's concern.
        if (_stay == stay) {
            throw;
        }
    }
    if (_stay != stay || !_engine) {
        co_return;
    }
    stay->engine = _engine;
    try {
        co_await _startMedia(stay);
    } catch (const std::exception& failure) {
        // The failed stay remains in `_stay`, so the caller's leave can stop a preview or channel
        // that was already begun.
        if (_stay == stay) {
            call::logFailure(u"agora_media_start_failed"_s, errorText(failure), Json::object({{"stack", Q_FUNC_INFO}}));
            throw;
        }
    }
}

Task<> KivCallEngine::_startMedia(StayPtr stay) {
    RtcEngine& engine = *stay->engine;
    // A reference, not a copy: a mute or camera switch made while an early step waits is seen by
    // the later ones.
    const Join& request = stay->request;
    const QString type = call::typeName(request.type);

    // The steps capture locals of this coroutine by reference, which holds because they are
    // awaited before it ends. The device check comes first, so a missing microphone fails the call
    // before any media is turned on.
    std::vector<Step> steps{
        [&] { return call::verifyWindowsMediaDevices(stay->engine, request.type); },
        [&] {
            return call::nativeCheckpoint(
                u"agora_media_enable_start"_s,
                Json::object({{"type", type}, {"meeting", request.meeting}, {"permissionGranted", true}}));
        },
        [&] { return engine.enableAudio(); },
        [&] { return engine.enableLocalAudio(true); },
        [&] { return engine.muteLocalAudioStream(request.muted); },
        [&] { return engine.adjustRecordingSignalVolume(kFullVolume); },
        [&] {
            using enum RtcEngine::AudioScenario;
            return engine.setAudioProfile(request.meeting ? meeting : standard);
        },
        [&] { return stay->isVideo() ? engine.enableVideo() : engine.disableVideo(); },
    };
    if (stay->isVideo()) {
        steps.emplace_back([&] {
            stay->previewing = true;
            return engine.startPreview();
        });
        // Brings over a camera that was turned off while the call rang, or turns one back on that
        // the previous call left off.
        steps.emplace_back([&] { return _applyCamera(stay); });
    }
    steps.emplace_back([&] {
        return call::nativeCheckpoint(
            u"agora_join_channel_start"_s,
            Json::object({{"channelPresent", !isBlank(request.channel)}, {"uid", request.uid}, {"type", type}}));
    });
    steps.emplace_back([&] {
        // Must be set before the request, because `_handleJoined` ignores a success for which it
        // finds no request.
        stay->joinRequested = true;
        return engine.joinChannel(request.token, request.channel, request.uid, stay->publish());
    });

    co_await _runWhileIn(stay, steps);
    if (_stay == stay) {
        call::logSuccess(u"agora_join_channel_requested"_s, Json::object({{"type", type}, {"uid", request.uid}}));
    }
}

Task<> KivCallEngine::leave() {
    _audioRecoveryTimer.stop();
    // `_stay` is already null when this returns, so the stay is over even for a caller that
    // doesn't await the task.
    return _stopMedia(std::exchange(_stay, nullptr));
}

// Works on the stay it is given, since `_stay` may by then be null or belong to a new join. Null
// does nothing.
Task<> KivCallEngine::_stopMedia(StayPtr stay) {
    if (stay && stay->previewing) {
        co_await attempt([&] { return stay->engine->stopPreview(); });
    }
    if (stay && stay->joinRequested) {
        co_await attempt([&] { return stay->engine->leaveChannel(); });
    }
}

Task<> KivCallEngine::dispose() {
    // Tells an `_initialize` or a handler in progress that the object was disposed under it.
    ++_disposals;
    if (_engine) {
        // Done here as well as in `_closeEngine`, which may have to wait in the queue while
        // signals go on arriving.
        _engine->disconnect(this);
    }
    const Task<> left = leave();
    // Queued ahead of the closing, so that the channel is left before the engine is released.
    _lifeCycle.add([left] { return left; });
    return _lifeCycle.add([self = shared_from_this()] { return self->_closeEngine(); });
}

Task<> KivCallEngine::_closeEngine() {
    // `_engine` is emptied before the wait, so `engine()` no longer hands it out and a second
    // close finds nothing to do.
    if (const std::shared_ptr<RtcEngine> engine = std::exchange(_engine, nullptr)) {
        engine->disconnect(this);
        co_await attempt([&] { return engine->release(); });
        // This may be running inside one of the engine's signals.
        co_await nextTurn();
    }
}

Task<> KivCallEngine::setMuted(bool muted) {
    const StayPtr stay = _stay;
    if (!stay) {
        co_return;
    }
    // Stored first, so start or restore steps that have yet to run use the new value.
    stay->request.muted = muted;
    // Also before the join is confirmed: the microphone is published from that very moment.
    if (stay->engine) {
        co_await stay->engine->muteLocalAudioStream(muted);
    }
    // No recovery is scheduled while the user is muted, so a microphone that failed in that time
    // is brought back here.
    if (!muted) {
        co_await _restoreLocalAudioPublishing(stay, u"user_unmute"_s);
    }
}

Task<> KivCallEngine::setCameraOff(bool off) {
    const StayPtr stay = _stay;
    if (!stay) {
        co_return;
    }
    stay->request.cameraOff = off;
    // Before the preview starts the switch is only stored, and the start steps apply it later.
    if (stay->joined || stay->previewing) {
        co_await _applyCamera(stay);
    }
}

/// The engine remembers these switches from one call to the next, so they are set whenever they may differ.
Task<> KivCallEngine::_applyCamera(StayPtr stay) {
    const bool off = stay->request.cameraOff;
    // Nothing needs setting for a fresh call with the camera on, unless an earlier call ended with
    // it off. `_cameraWasTurnedOff` outlives the stay for that reason.
    if (!stay->joined && !off && !_cameraWasTurnedOff) {
        co_return;
    }
    _cameraWasTurnedOff = off;
    co_await stay->engine->muteLocalVideoStream(off);
    if (_stay == stay) {
        co_await stay->engine->enableLocalVideo(!off);
    }
    // A video call joined with the camera off was published without a camera track, so the first
    // turning on must also send new options. `publish()` then sets `cameraPublished`, and the next
    // turning on skips this.
    if (_stay == stay && stay->joinRequested && stay->isVideo() && !off && !stay->cameraPublished) {
        co_await stay->engine->updateChannelMediaOptions(stay->publish());
    }
}

Task<> KivCallEngine::switchCamera() {
    return _isJoined() && _stay->isVideo() ? _stay->engine->switchCamera() : Task<>::ready();
}

void KivCallEngine::_handleJoined() {
    // Ignores a success that arrives after a leave, or before the current stay has asked to join.
    if (!_stay || !_stay->joinRequested) {
        return;
    }
    _stay->joined = true;
    _stay->forgetAudioFailures();
    _restoreLocalAudioPublishing(_stay, u"join_success"_s);
    notify(_callbacks.onJoined);
}

void KivCallEngine::_handleUserJoined(qint64 uid) {
    notify(_callbacks.onRemoteJoined, uid);
}

void KivCallEngine::_handleUserOffline(qint64 uid) {
    const int disposals = _disposals;
    notify(_callbacks.onRemoteLeftUid, uid);
    // The first callback may have disposed this object, and then the second must stay silent.
    if (disposals == _disposals) {
        notify(_callbacks.onRemoteLeft);
    }
}

void KivCallEngine::_handleTokenExpiring() {
    // The old token still works at this point, so a failed renewal isn't reported to the user.
    _renewToken(_stay, false);
}

void KivCallEngine::_handleConnectionState(RtcEngine::ConnectionState state, const QString& reason) {
    if (state == RtcEngine::ConnectionState::disconnected) {
        notify(_callbacks.onDisconnected, reason);
    }
}

void KivCallEngine::_handleError(const QString& code, const QString& message) {
    // The code stands in for an empty message, so "errInvalidToken" without a message still leads
    // to a renewal.
    const QString text = message.isEmpty() ? code : message;
    if (call::isRtcTokenError(text) && _stay && _stay->canRenewToken()) {
        _renewToken(_stay, true);
    } else {
        notify(_callbacks.onError, call::friendlyRtcError(text));
    }
}

void KivCallEngine::_handleLocalAudioState(RtcEngine::LocalAudioState state, const QString& reason) {
    KivOperationLog::record(u"call"_s, u"local_audio_state"_s,
                            {.details = Json::object({{"state", qToUnderlying(state)}, {"reason", reason}})});
    if (state == RtcEngine::LocalAudioState::failed) {
        _scheduleLocalAudioRecovery(u"capture_failed_"_s + reason);
    }
}

void KivCallEngine::_handlePublishState(RtcEngine::PublishState before, RtcEngine::PublishState after) {
    KivOperationLog::record(
        u"call"_s, u"audio_publish_state"_s,
        {.details = Json::object({{"oldState", qToUnderlying(before)}, {"newState", qToUnderlying(after)}})});
    if (after == RtcEngine::PublishState::published && _stay) {
        _stay->forgetAudioFailures();
    } else if (after == RtcEngine::PublishState::notPublished) {
        _scheduleLocalAudioRecovery(u"publish_pubStateNoPublished"_s);
    }
}

Task<> KivCallEngine::_renewToken(StayPtr stay, bool reportOnFailure) {
    // The flag is exchanged last, so a call turned away by the earlier tests doesn't set it. A
    // renewal already under way makes this one return.
    if (!stay || !stay->engine || !stay->canRenewToken() || std::exchange(stay->renewingToken, true)) {
        co_return;
    }
    // Clears the flag on every way out, including a throw.
    const auto done = qScopeGuard([&stay] { stay->renewingToken = false; });
    try {
        const QString token = co_await _callbacks.tokenProvider(stay->request.channel, stay->request.uid);
        if (_stay == stay && !isBlank(token)) {
            co_await stay->engine->renewToken(token);
        }
    } catch (const std::exception& failure) {
        if (_stay == stay && reportOnFailure) {
            notify(_callbacks.onError, call::friendlyRtcError(errorText(failure)));
        }
    }
}

void KivCallEngine::_scheduleLocalAudioRecovery(const QString& reason) {
    // One failure can raise both a capture and a publish signal. A running restore or a waiting
    // timer absorbs the second, so it doesn't use up an attempt.
    if (!_isJoined() || _stay->request.muted || _stay->restoringAudio || _audioRecoveryTimer.isActive()) {
        return;
    }
    if (_stay->audioRecoveryAttempt < kAudioRecoveryAttempts) {
        const int number = ++_stay->audioRecoveryAttempt;
        // The suffix adds up over failures: "x" becomes "x_retry_1", then "x_retry_1_retry_2".
        _audioRecoveryTimer.start(number * kAudioRecoveryStep, [this, reason, number] {
            _restoreLocalAudioPublishing(_stay, reason + u"_retry_"_s + QString::number(number));
        });
    } else if (!std::exchange(_stay->microphoneFailureReported, true)) {
        notify(_callbacks.onError, u"麦克风未能启动，请检查系统麦克风权限后重试"_s);
    }
}

Task<> KivCallEngine::_restoreLocalAudioPublishing(StayPtr stay, QString reason) {
    if (_stay != stay || !_isJoined() || std::exchange(stay->restoringAudio, true)) {
        co_return;
    }
    RtcEngine& engine = *stay->engine;
    // The lambdas read the switches when they run, so a mute during the first step is respected by
    // the third.
    const std::array<Step, 4> steps{
        [&] { return engine.enableLocalAudio(true); },
        [&] { return engine.updateChannelMediaOptions(stay->publish()); },
        [&] { return engine.muteLocalAudioStream(stay->request.muted); },
        [&] { return engine.adjustRecordingSignalVolume(kFullVolume); },
    };
    const Json details =
        Json::object({{"reason", reason}, {"meeting", stay->request.meeting}, {"attempt", stay->audioRecoveryAttempt}});
    try {
        co_await _runWhileIn(stay, steps);
        stay->restoringAudio = false;
        call::logSuccess(u"microphone_publish_restore"_s, details.with({{"mutedByUser", stay->request.muted}}));
    } catch (const std::exception& failure) {
        // Must come before the scheduling below, which returns at once while `restoringAudio` is
        // set.
        stay->restoringAudio = false;
        call::logFailure(u"microphone_publish_restore"_s, failureTypeName(failure), details);
        if (_stay == stay) {
            _scheduleLocalAudioRecovery(reason);
        }
    }
}

// The span doesn't own the steps, so the caller must keep them alive until the task is done. When
// the stay ends, the remaining steps are passed over without a failure; a step that throws ends
// the run.
Task<> KivCallEngine::_runWhileIn(StayPtr stay, std::span<const Step> steps) {
    for (const Step& step : steps) {
        if (_stay == stay) {
            co_await step();
        }
    }
}

bool KivCallEngine::_isJoined() const {
    return _stay && _stay->joined;
}

} // namespace quorvia
