#pragma once

#include "base/task.h"
#include "features/chat/data/controller/groups/group_settings.h"

#include <QHash>
#include <QString>

#include <optional>

namespace quorvia {

/// Whether the user may send into the open conversation now. Frequencies are in milliseconds.
class SendPolicy : public ChatService {
    Q_OBJECT

public:
    SendPolicy(const ChatState& state, GroupSettings& settings) : ChatService(state), _settings(settings) {}

    [[nodiscard]] qint64 sendCooldownSeconds() const;
    [[nodiscard]] qint64 stickerCooldownSeconds() const;

    /// Throw an `ApiException` that gives the reason: the curfew, a mute, a suspension or a cooldown.
    void throwIfSendBlocked(const KivChat& chat) const;
    void throwIfStickerCoolingDown() const;

    void markSendSucceeded(const KivChat& chat);
    void markStickerSucceeded(const KivChat& chat);
    void applyRateLimitTip(const KivChat& chat, const QString& text);

    void updateMessageFrequency(const QString& groupId, qint64 frequency);
    void updateStickerFrequency(const QString& groupId, qint64 frequency);
    /// Loads the group's profile and applies it. Never fails.
    Task<> refresh(KivChat chat);
    /// For a new connection: mutes may have been set or lifted while there was none.
    void forgetMissedChanges();

signals:
    void membershipLost(const QString& groupid);

private:
    struct Cooldowns {
        std::optional<Instant> sentAt;
        std::optional<Instant> stickerSentAt;
        std::optional<Instant> limitedUntil;
    };

    void _applyFrequency(const QString& groupId, const Json& rawUpdates);
    void _restartTicker();
    [[nodiscard]] bool _isCoolingDown() const { return sendCooldownSeconds() > 0 || stickerCooldownSeconds() > 0; }

    GroupSettings& _settings;
    QHash<QString, Cooldowns> _cooldowns;
    SessionTimer _ticker{_context};
};

} // namespace quorvia
