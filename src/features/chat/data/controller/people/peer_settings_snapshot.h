#pragma once

#include "base/date_time.h"
#include "base/json.h"
#include "features/chat/domain/directory/contact.h"

#include <QList>
#include <QString>

namespace quorvia {

/// The settings of one peer, as they were loaded together.
struct KivPeerSettingsSnapshot {
    Json profile = Json::object();
    /// All of the user's labels, not only the peer's.
    QList<KivFriendLabel> labels;
    /// The user hides being online from the peer.
    bool invisible = false;
    Json onlineStatus = Json::object();
    QString chatNotice;
    Instant loadedAt;
};

} // namespace quorvia
