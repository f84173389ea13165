#pragma once

#include "base/task.h"

#include <QImage>
#include <QObject>

#include <functional>
#include <memory>

namespace quorvia {

/// The real-time media service's engine. An operator's build connects its SDK by implementing this.
///
/// Events arrive on the UI thread, and none after `release`. Reasons and codes are the service's names in lower
/// camel case, such as "errInvalidToken".
class RtcEngine : public QObject {
    Q_OBJECT

public:
    enum class AudioScenario { standard = 0, meeting = 8 };
    enum class LocalAudioState { stopped, recording, encoding, failed };
    enum class ConnectionState { disconnected = 1, connecting, connected, reconnecting, failed };
    enum class PublishState { idle, notPublished, publishing, published };
    enum class DeviceKind { recording, playback, video };

    /// The client always takes part as a broadcaster, with the communication profile.
    struct MediaOptions {
        bool publishCameraTrack = false;
        bool publishMicrophoneTrack = true;
        bool autoSubscribeAudio = true;
        bool autoSubscribeVideo = false;
    };

    /// The uid under which the local preview is had.
    static constexpr qint64 kLocalUid = 0;

    virtual Task<> initialize(QString appId) = 0;
    virtual Task<> release() = 0;
    virtual Task<int> countDevices(DeviceKind kind) = 0;

    virtual Task<> enableAudio() = 0;
    virtual Task<> enableLocalAudio(bool enabled) = 0;
    virtual Task<> muteLocalAudioStream(bool muted) = 0;
    virtual Task<> adjustRecordingSignalVolume(int volume) = 0;
    /// The profile itself is always the service's default.
    virtual Task<> setAudioProfile(AudioScenario scenario) = 0;

    virtual Task<> enableVideo() = 0;
    virtual Task<> disableVideo() = 0;
    virtual Task<> enableLocalVideo(bool enabled) = 0;
    virtual Task<> muteLocalVideoStream(bool muted) = 0;
    virtual Task<> startPreview() = 0;
    virtual Task<> stopPreview() = 0;
    virtual Task<> switchCamera() = 0;

    /// Only asks to join; `joinChannelSuccess` confirms it.
    virtual Task<> joinChannel(QString token, QString channel, qint64 uid, MediaOptions options) = 0;
    virtual Task<> updateChannelMediaOptions(MediaOptions options) = 0;
    virtual Task<> renewToken(QString token) = 0;
    virtual Task<> leaveChannel() = 0;

    /// The newest picture of a participant; null while there is none.
    [[nodiscard]] virtual QImage videoFrame(qint64 uid) const = 0;

signals:
    void joinChannelSuccess();
    void errorOccurred(const QString& code, const QString& message);
    void userJoined(qint64 uid);
    void userOffline(qint64 uid);
    void tokenPrivilegeWillExpire();
    void localAudioStateChanged(quorvia::RtcEngine::LocalAudioState state, const QString& reason);
    void connectionStateChanged(quorvia::RtcEngine::ConnectionState state, const QString& reason);
    void audioPublishStateChanged(quorvia::RtcEngine::PublishState before, quorvia::RtcEngine::PublishState after);
    void videoFrameChanged(qint64 uid);
};

using RtcEngineFactory = std::function<std::shared_ptr<RtcEngine>()>;

/// The engine of this build. Throws `Error` in a build that has none.
[[nodiscard]] std::shared_ptr<RtcEngine> createRtcEngine();

} // namespace quorvia
