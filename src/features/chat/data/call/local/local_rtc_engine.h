#pragma once

#include "base/json.h"
#include "features/chat/data/call/rtc_engine.h"

#include <QHash>

#include <memory>

namespace quorvia {

class KivSocket;

/// The engine of the local build. It meets its peers through the stand-in server and shows a test picture for each
/// camera, so that calls and meetings run between two windows. It carries no sound.
class LocalRtcEngine final : public RtcEngine {
public:
    Task<> initialize(QString appId) override;
    Task<> release() override { return leaveChannel(); }
    Task<int> countDevices(DeviceKind) override { return Task<int>::ready(1); }

    Task<> enableAudio() override { return Task<>::ready(); }
    Task<> enableLocalAudio(bool) override { return Task<>::ready(); }
    Task<> muteLocalAudioStream(bool) override { return Task<>::ready(); }
    Task<> adjustRecordingSignalVolume(int) override { return Task<>::ready(); }
    Task<> setAudioProfile(AudioScenario) override { return Task<>::ready(); }

    Task<> enableVideo() override { return _switch(_videoEnabled, true); }
    Task<> disableVideo() override { return _switch(_videoEnabled, false); }
    Task<> enableLocalVideo(bool enabled) override { return _switch(_cameraEnabled, enabled); }
    Task<> muteLocalVideoStream(bool muted) override { return _switch(_videoMuted, muted); }
    Task<> startPreview() override { return _switch(_previewing, true); }
    Task<> stopPreview() override { return _switch(_previewing, false); }
    Task<> switchCamera() override { return _switch(_backCamera, !_backCamera); }

    Task<> joinChannel(QString token, QString channel, qint64 uid, MediaOptions options) override;
    Task<> updateChannelMediaOptions(MediaOptions options) override {
        return _switch(_publishing, options.publishCameraTrack);
    }
    Task<> renewToken(QString) override { return Task<>::ready(); }
    Task<> leaveChannel() override;

    [[nodiscard]] QImage videoFrame(qint64 uid) const override;

private:
    Task<> _stay(QUrl address, int visit);
    void _receive(const Json& participant);
    Task<> _switch(bool& setting, bool value);
    void _announce();

    std::shared_ptr<KivSocket> _socket;
    /// Rises with every join and leave.
    int _visit = 0;
    qint64 _uid = 0;
    /// What each of the others last stated.
    QHash<qint64, Json> _peers;
    bool _videoEnabled = false;
    bool _cameraEnabled = true;
    bool _videoMuted = false;
    bool _previewing = false;
    bool _publishing = false;
    bool _backCamera = false;
};

} // namespace quorvia
