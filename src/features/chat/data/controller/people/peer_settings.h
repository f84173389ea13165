#pragma once

#include "base/async.h"
#include "base/task.h"
#include "features/chat/data/controller/people/peer_settings_snapshot.h"
#include "features/chat/data/controller/session/collaborator.h"
#include "features/chat/domain/conversation/chat.h"

#include <QHash>
#include <QString>

#include <optional>
#include <unordered_map>

namespace quorvia {

/// What is known of the peers of one-to-one conversations.
class PeerSettings : public Collaborator {
public:
    using Snapshot = std::optional<KivPeerSettingsSnapshot>;

    explicit PeerSettings(SessionContext& context) : Collaborator(context) {}

    /// Of any age.
    [[nodiscard]] Snapshot snapshotOf(const KivChat& chat) const;
    /// Single flight per peer. A failed load answers the previous snapshot.
    Task<Snapshot> preload(const KivChat& chat, bool force = false);
    void forget(const QString& uid);

    /// What the back office shows to those who chat with the peer; empty for a group.
    [[nodiscard]] QString chatNotice(const KivChat& chat) const;

private:
    [[nodiscard]] Snapshot _find(const QString& uid) const;
    Task<Snapshot> _load(QString uid);

    QHash<QString, KivPeerSettingsSnapshot> _snapshots;
    std::unordered_map<QString, SingleFlight<Snapshot>> _loads;
};

} // namespace quorvia
