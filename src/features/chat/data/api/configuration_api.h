#pragma once

#include "features/chat/data/api/api_module.h"
#include "features/chat/domain/chat_models.h"
#include "features/chat/domain/policy/curfew_state.h"

#include <vector>

namespace quorvia {

/// The server's answer to whether this device may open the IM socket now.
struct RecoveryAdmission {
    bool granted = false;
    /// To be handed back when the attempt is over; may be empty.
    QString ticket;
    qint64 retryAfterMs = 0;
};

/// What the enterprise has configured, and the permits for its IM and media services.
class ConfigurationApi : public ApiModule {
public:
    using ApiModule::ApiModule;

    /// Answers the whole reply, and keeps it in the preferences.
    Task<Json> refreshClientConfig();
    Task<KivCurfewState> loadCurfewState();

    Task<Json> imServer();
    Task<RecoveryAdmission> requestRecoveryAdmission();
    Task<> completeRecoveryAdmission(QString ticket);

    /// Empty when the media service is not configured. Never fails.
    Task<QString> agoraAppId();
    Task<QString> rtcToken(QString channelName, qint64 uid);
    Task<QString> meetingToken(QString meetingNumber, qint64 uid, bool create);

private:
    struct TokenRequest {
        QString path;
        Form query;
    };

    Task<Json> _clientConfigResponse();
    Task<QString> _firstToken(std::vector<TokenRequest> requests, QString complaint);
};

} // namespace quorvia
