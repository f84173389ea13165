#pragma once

#include "base/date_time.h"
#include "features/chat/domain/directory/group.h"

#include <optional>

namespace quorvia {

enum class ConnectionStatus {
    closed,
    connecting,
    connected,
    error,
    paused,              ///< Every route is paused.
    backgroundTransient, ///< In the background, with the socket kept for a native window.
};

/// What the chat view shows while there is no message.
enum class ChatHistoryViewState { loading, cacheReady, loadedEmpty, offline, error };

struct KivGroupSettingsSnapshot {
    KivGroupProfile profile;
    /// Join applications that wait for review; counted only for an owner or a manager.
    qint64 pendingApplicationCount = 0;
    Instant loadedAt;

    [[nodiscard]] int ownRole() const { return profile.member ? profile.member->role : GroupRole::kUnknown; }
};

struct GroupSettingsPreload {
    bool force = false;
    /// A profile that was just loaded, which saves the request.
    std::optional<KivGroupProfile> seedProfile;
};

enum class MediaKind { image, video, file, audio, sticker };

} // namespace quorvia
