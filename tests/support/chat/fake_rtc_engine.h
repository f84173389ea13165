#pragma once

#include "features/chat/data/call/rtc_engine.h"

#include <QHash>
#include <QStringList>

namespace quorvia::testing {

/// Records its calls, such as "muteLocalAudioStream(1)". A test raises events by emitting the signals.
class FakeRtcEngine final : public RtcEngine {
public:
    QStringList calls;
    /// By an operation's name, what it answers in place of succeeding at once: a pending or a failed task.
    QHash<QString, Task<>> outcomes;
    QList<DeviceKind> missingDevices;

    void fail(const QString& operation, const QString& message) {
        const Completer<> failed;
        failed.fail(Error(message));
        failed.task().ignoreFailure();
        outcomes.insert(operation, failed.task());
    }

    Task<> initialize(QString appId) override { return _call("initialize", {appId}); }
    Task<> release() override { return _call("release"); }
    Task<int> countDevices(DeviceKind kind) override { return Task<int>::ready(missingDevices.contains(kind) ? 0 : 1); }

    Task<> enableAudio() override { return _call("enableAudio"); }
    Task<> enableLocalAudio(bool enabled) override { return _call("enableLocalAudio", enabled); }
    Task<> muteLocalAudioStream(bool muted) override { return _call("muteLocalAudioStream", muted); }
    Task<> adjustRecordingSignalVolume(int volume) override { return _call("adjustRecordingSignalVolume", volume); }
    Task<> setAudioProfile(AudioScenario scenario) override {
        return _call("setAudioProfile", qToUnderlying(scenario));
    }

    Task<> enableVideo() override { return _call("enableVideo"); }
    Task<> disableVideo() override { return _call("disableVideo"); }
    Task<> enableLocalVideo(bool enabled) override { return _call("enableLocalVideo", enabled); }
    Task<> muteLocalVideoStream(bool muted) override { return _call("muteLocalVideoStream", muted); }
    Task<> startPreview() override { return _call("startPreview"); }
    Task<> stopPreview() override { return _call("stopPreview"); }
    Task<> switchCamera() override { return _call("switchCamera"); }

    Task<> joinChannel(QString token, QString channel, qint64 uid, MediaOptions options) override {
        return _call("joinChannel", {token, channel, QString::number(uid), _camera(options)});
    }
    Task<> updateChannelMediaOptions(MediaOptions options) override {
        return _call("updateChannelMediaOptions", {_camera(options)});
    }
    Task<> renewToken(QString token) override { return _call("renewToken", {token}); }
    Task<> leaveChannel() override { return _call("leaveChannel"); }

    QImage videoFrame(qint64) const override { return {}; }

private:
    static QString _camera(const MediaOptions& options) { return options.publishCameraTrack ? "camera" : "no camera"; }

    Task<> _call(const QString& operation, int argument) { return _call(operation, {QString::number(argument)}); }
    Task<> _call(const QString& operation, const QStringList& arguments = {}) {
        calls.append(arguments.isEmpty() ? operation : operation + '(' + arguments.join(", ") + ')');
        return outcomes.value(operation, Task<>::ready());
    }
};

} // namespace quorvia::testing
