#pragma once

#include <QString>

#include <optional>

namespace quorvia {

enum class KivCallType { audio, video };
enum class KivCallMode { idle, outgoing, incoming, connecting, calling, ended };

/// The one call that a signed-in user can have. The default value is "no call".
struct KivCallState {
    KivCallMode mode = KivCallMode::idle;
    KivCallType type = KivCallType::audio;
    /// "outgoing" for a call that this user placed, "incoming" for one received.
    QString direction;
    /// Empty until the server has named an outgoing call.
    QString callId;
    QString channelName;
    QString peerUid;
    QString peerName;
    QString peerAvatar;
    /// Shown when the call ends or fails.
    QString reason;
    /// This client, and the other party, are in the media channel.
    bool joined = false;
    bool remoteJoined = false;
    /// The other party's uid in the media channel.
    qint64 remoteAgoraUid = 0;
    bool muted = false;
    bool cameraOff = false;
    bool speakerOn = false;
    bool minimized = false;
    /// Since the call connected.
    qint64 elapsedSeconds = 0;

    /// What may change during a call. Its kind, direction, channel and peer may not.
    struct Changes {
        std::optional<KivCallMode> mode;
        std::optional<QString> callId;
        std::optional<QString> reason;
        std::optional<bool> joined;
        std::optional<bool> remoteJoined;
        std::optional<qint64> remoteAgoraUid;
        std::optional<bool> muted;
        std::optional<bool> cameraOff;
        std::optional<bool> speakerOn;
        std::optional<bool> minimized;
        std::optional<qint64> elapsedSeconds;
    };

    [[nodiscard]] bool active() const { return mode != KivCallMode::idle && mode != KivCallMode::ended; }
    [[nodiscard]] KivCallState copyWith(const Changes& changes) const;

    friend bool operator==(const KivCallState&, const KivCallState&) = default;
};

} // namespace quorvia
