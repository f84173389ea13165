#pragma once

#include "base/async.h"
#include "base/task.h"
#include "features/chat/data/controller/rules/chat_identity.h"
#include "features/chat/data/controller/state/chat_state.h"

#include <QHash>
#include <QString>

#include <optional>
#include <unordered_map>

namespace quorvia {

/// What is known of each group's settings, and of the user's standing in it.
class GroupSettings : public ChatService {
public:
    using Snapshot = std::optional<KivGroupSettingsSnapshot>;

    explicit GroupSettings(const ChatState& state) : ChatService(state) {}

    [[nodiscard]] Snapshot snapshotOf(const KivChat& chat) const { return _find(groupidForChat(chat)); }
    /// Single flight per group. A failed load answers the previous snapshot.
    Task<Snapshot> preload(const KivChat& chat, const GroupSettingsPreload& options = {});
    void rememberProfile(const KivChat& chat, const KivGroupProfile& profile,
                         std::optional<qint64> pendingApplicationCount = std::nullopt);
    void setPendingApplicationCount(const QString& groupId, qint64 count);
    void forget(const QString& groupid);

    /// An announced mute holds over the snapshot until a newer profile agrees with it.
    void announceAllMuted(const QString& groupid, bool muted) { _allMuted.insert(groupid, muted); }
    void announceSelfMuted(const QString& groupid, bool muted) { _selfMuted.insert(groupid, muted); }
    void forgetAnnouncedMutes();
    /// None while unknown.
    [[nodiscard]] std::optional<bool> allMuteStatus(const KivChat& chat) const;
    /// The text that replaces the composer of a muted plain member.
    [[nodiscard]] std::optional<QString> muteComposerNotice(const KivChat& chat) const;

    /// From the snapshot, else from the conversation.
    [[nodiscard]] int roleIn(const KivChat& chat) const;
    /// In the open group, from any source that knows it.
    [[nodiscard]] int currentGroupRole() const;

private:
    [[nodiscard]] Snapshot _find(const QString& groupid) const;
    Task<Snapshot> _load(KivChat chat, QString groupid, std::optional<KivGroupProfile> seedProfile);
    Task<qint64> _countPendingApplications(QString groupid, qint64 fallback);

    QHash<QString, KivGroupSettingsSnapshot> _snapshots;
    std::unordered_map<QString, SingleFlight<Snapshot>> _loads;
    QHash<QString, bool> _allMuted;
    QHash<QString, bool> _selfMuted;
};

} // namespace quorvia
