/*
 * Plays the part of a media engine over a single socket. Each switch goes through `_switch`, which
 * makes `_announce` send the camera's state to the server, and what the other participants state
 * is kept in `_peers` and drawn as a test picture. `_visit` ties the socket loop to one join, so a
 * loop from an earlier visit can neither change the peers nor report a lost connection.
 */
#include "features/chat/data/call/local/local_rtc_engine.h"

#include "base/form.h"
#include "core/config/build_settings.h"
#include "core/network/kiv_socket.h"

#include <QPainter>

namespace quorvia {
namespace {

/// A silhouette on a colour that tells participants, and their two cameras, apart.
QImage testPicture(qint64 uid, bool backCamera) {
    // Uid 5 gives 5 * 47 = 235, and its back camera (235 + 180) % 360 = 55, the opposite hue. The
    // remainder is taken before `qAbs`, so the product stays small for any uid.
    const int hue = static_cast<int>((qAbs(uid % 360) * 47 + (backCamera ? 180 : 0)) % 360);
    QImage picture(640, 480, QImage::Format_RGB32);
    QLinearGradient backdrop(0, 0, 0, picture.height());
    backdrop.setColorAt(0, QColor::fromHsv(hue, 90, 170));
    backdrop.setColorAt(1, QColor::fromHsv(hue, 150, 80));

    QPainter painter(&picture);
    painter.fillRect(picture.rect(), backdrop);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 110));
    painter.drawEllipse(QPoint(320, 200), 70, 70);
    painter.drawEllipse(QPoint(320, 460), 160, 170);
    return picture;
}

} // namespace

Task<> LocalRtcEngine::initialize(QString) {
    if (BuildSettings::current().mediaServiceUrl.isEmpty()) {
        throw Error(u"未配置本地音视频服务，无法通话"_s);
    }
    co_return;
}

Task<> LocalRtcEngine::joinChannel(QString token, QString channel, qint64 uid, MediaOptions options) {
    _uid = uid;
    _publishing = options.publishCameraTrack;
    const Form query{{"channel", channel}, {"uid", uid}, {"token", token}};
    // Not awaited: the outcome arrives as `joinChannelSuccess` or as a disconnected state. `_uid`
    // and `_publishing` are set before, since the announcement and the preview use them.
    _stay(withQuery(QUrl(BuildSettings::current().mediaServiceUrl), query), ++_visit);
    return Task<>::ready();
}

Task<> LocalRtcEngine::leaveChannel() {
    // Raised first, so that the loop of the visit being left ends without a signal.
    ++_visit;
    _peers.clear();
    if (const std::shared_ptr<KivSocket> socket = std::exchange(_socket, nullptr)) {
        socket->close();
    }
    return Task<>::ready();
}

QImage LocalRtcEngine::videoFrame(qint64 uid) const {
    if (uid == kLocalUid) {
        // The preview needs neither a join nor publishing, so it also works while the call is
        // being set up.
        return _videoEnabled && _cameraEnabled && _previewing ? testPicture(_uid, _backCamera) : QImage();
    }
    const Json peer = _peers.value(uid);
    return peer["video"] == true ? testPicture(uid, peer["backCamera"] == true) : QImage();
}

Task<> LocalRtcEngine::_stay(QUrl address, int visit) {
    try {
        const std::shared_ptr<KivSocket> socket = co_await connectKivSocket(address, {});
        // The engine left or joined again while the socket was connecting, so this socket is not
        // taken up.
        if (visit != _visit) {
            co_return;
        }
        // Stored before the announcement, which sends through `_socket`.
        _socket = socket;
        _announce();
        emit joinChannelSuccess();
        while (const std::optional<SocketFrame> frame = co_await socket->nextFrame()) {
            if (const auto* text = std::get_if<QString>(&*frame); text && visit == _visit) {
                _receive(Json::parse(*text));
            }
        }
    } catch (const std::exception&) {
        // A refused or broken socket is a lost connection, like a closed one.
    }
    // Only a visit that nobody left reports a loss. Leaving comes first, so the handlers find the
    // peers and the socket already gone.
    if (visit == _visit) {
        leaveChannel();
        emit connectionStateChanged(ConnectionState::disconnected, u"connectionChangedInterrupted"_s);
    }
}

void LocalRtcEngine::_receive(const Json& participant) {
    const qint64 uid = participant["uid"].asInteger().value_or(0);
    // Read before `_peers` changes. A later statement from a known peer then only updates its
    // picture and isn't a second join.
    const bool known = _peers.contains(uid);
    const bool left = participant.contains("left");
    if (left) {
        _peers.remove(uid);
    } else {
        _peers.insert(uid, participant);
    }
    emit videoFrameChanged(uid);
    if (left) {
        emit userOffline(uid);
    } else if (!known) {
        emit userJoined(uid);
    }
}

Task<> LocalRtcEngine::_switch(bool& setting, bool value) {
    // Setting a value again sends nothing.
    if (std::exchange(setting, value) != value) {
        _announce();
    }
    return Task<>::ready();
}

void LocalRtcEngine::_announce() {
    // Switches changed before the socket opens aren't lost, as `_stay` announces the current state
    // once connected. The signal below is emitted either way, for the preview.
    if (_socket && _socket->readyState() == KivSocket::ReadyState::open) {
        const bool video = _videoEnabled && _cameraEnabled && !_videoMuted && _publishing;
        _socket->add(Json::object({{"video", video}, {"backCamera", _backCamera}}).encode());
    }
    emit videoFrameChanged(kLocalUid);
}

} // namespace quorvia
