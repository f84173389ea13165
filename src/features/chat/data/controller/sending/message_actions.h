#pragma once

#include "base/task.h"
#include "features/chat/data/controller/groups/group_settings.h"
#include "features/chat/data/controller/incoming/message_operations.h"

#include <QList>
#include <QString>

namespace quorvia {

/// What the user does to messages of the open conversation. The server's failures reach the caller.
class MessageActions : public ChatService {
public:
    MessageActions(const ChatState& state, MessageOperations& operations, GroupSettings& settings)
        : ChatService(state), _operations(operations), _settings(settings) {}

    Task<> deleteMessages(QList<KivMessage> messages);
    Task<> recallMessage(KivMessage message);
    Task<> editTextMessage(KivMessage message, QString text);
    Task<> reportMessage(KivMessage message, QString reason);

    [[nodiscard]] bool canRecall(const KivMessage& message) const;
    [[nodiscard]] bool canRecallAsCurrentUser(const KivMessage& message) const;
    /// Asks the server for the roles that are not known here, and logs the decision. Never fails.
    Task<bool> resolveRecallRight(KivMessage message, QString logAction);

private:
    struct RecallRight {
        bool allowed = false;
        QString reason;
        int actorRole = GroupRole::kUnknown;
        int senderRole = GroupRole::kUnknown;
        QString roleSource;

        [[nodiscard]] RecallRight because(const QString& decidingReason) const;
    };

    Task<RecallRight> _resolveWithServer(KivMessage message, RecallRight right);

    MessageOperations& _operations;
    GroupSettings& _settings;
};

} // namespace quorvia
