#pragma once

#include "features/chat/data/api/api_module.h"
#include "features/chat/domain/chat_models.h"

namespace quorvia {

/// Changes to messages on the server. Each is refused before any request when the conversation has no link id.
class MessageApi : public ApiModule {
public:
    using ApiModule::ApiModule;

    Task<> deleteMessages(KivChat chat, QStringList mids, QString sourceChatlinkid);
    Task<> recallMessage(KivChat chat, QString mid, QString sourceChatlinkid);
    Task<> editTextMessage(KivChat chat, QString text, QString mid, QString sourceChatlinkid);
    Task<> reportMessage(KivChat chat, KivMessage message, QString reason, QString sourceChatlinkid);

private:
    Task<> _operate(KivChat chat, QString sourceChatlinkid, Form operation);
};

} // namespace quorvia
