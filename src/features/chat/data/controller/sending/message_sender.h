#pragma once

#include "features/chat/data/controller/groups/send_policy.h"
#include "features/chat/data/controller/history/history_loader.h"
#include "features/chat/data/controller/home/home_loader.h"
#include "features/chat/data/controller/sending/delivery_check.h"

#include <QString>

#include <optional>

namespace quorvia {

/// What sending a text and sending a file have in common: the local echo.
class MessageSender : public ChatService {
public:
    struct Uses {
        SendPolicy& policy;
        GroupSettings& settings;
        HistoryLoader& history;
        ConnectionKeeper& connection;
        HomeLoader& home;
        DeliveryCheck& check;
    };

protected:
    struct Draft {
        QString text;
        int contentType = ContentType::kText;
        std::optional<QString> localFilePath;
        /// For the conversation list.
        QString summary;
        Json raw;
    };

    MessageSender(const ChatState& state, const Uses& uses) : ChatService(state), _uses(uses) {}

    /// Shows the draft in the open conversation. While its history is still loading, the echo starts out failed.
    KivMessage _addEcho(const Draft& draft);
    /// Marks an own message of the open conversation as handed to the server, and has the store take the mark now,
    /// before the message leaves.
    void _handOver(const QString& localId);
    /// The server answered whether it holds the message, which may have reached it: answers the shown message that
    /// is to be sent again, if any. One that the server holds, or that is gone, is not.
    [[nodiscard]] std::optional<KivMessage> _toSendAfter(DeliveryCheck::Answer answer, const KivChat& chat,
                                                         const QString& localId);
    /// The shown copy of an own failed message of the open conversation, if it may be sent again now.
    [[nodiscard]] std::optional<KivMessage> _retryable(const KivMessage& message);
    /// Shows a retried message last, as of now, where the server's copy will stand, and answers it.
    KivMessage _showAgain(const KivMessage& retried);
    /// For a message that failed after the user had left its conversation, who finds it on coming back, unless the
    /// conversation's history was cleared since `clears` was read from `StoreWriteBehind::clearsOf`.
    void _keepFailed(const KivChat& chat, const KivMessage& failed, int clears);

    Uses _uses;

private:
    [[nodiscard]] Json _senderKeys() const;
    [[nodiscard]] QString _newClientMessageId(Instant time) const;
};

} // namespace quorvia
