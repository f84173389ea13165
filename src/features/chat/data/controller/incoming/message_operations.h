#pragma once

#include "base/task.h"
#include "features/chat/data/controller/home/home_loader.h"
#include "features/chat/data/controller/rules/operation_bodies.h"
#include "features/chat/data/store/store_types.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace quorvia {

/// Applies deletes, recalls, edits and read receipts to the visible messages, the list and the store.
class MessageOperations : public ChatService {
public:
    MessageOperations(const ChatState& state, HomeLoader& home) : ChatService(state), _home(home) {}

    /// Takes a body that `mergedOperationBody` has flattened.
    void handleOperation(const Json& body);
    /// Deletes and clears that the user made on another device.
    void handleSyncRecords(const Json& body);

    /// The conversation that a body names, else the open one if it shows a message that the body names.
    [[nodiscard]] std::optional<KivChat> operationChat(const Json& body) const;
    /// Never fails.
    Task<> applyRecall(const QStringList& ids, const QString& notice, const std::optional<KivChat>& chat);
    void applyEdit(const Json& body, bool isGroup);

private:
    /// Whether the conversation's newest message is among them.
    [[nodiscard]] bool _isLastMessage(const KivChat& chat, const QStringList& ids) const;
    [[nodiscard]] std::optional<KivChat> _chatForChatlinkid(const QString& id) const;
    [[nodiscard]] std::optional<KivChat> _chatFor(const QString& id, const QStringList& messageIds) const;
    /// To the store, and to the visible messages if the conversation is the open one.
    Task<> _apply(const std::optional<KivChat>& chat, const QStringList& ids, const MessageTombstone& tombstone,
                  const QString& failureAction);
    void _applyRecallPacket(const Json& body, const QStringList& ids);
    void _applyReadReceipt(const Json& body);
    void _endFriendRelation(const Json& body);

    HomeLoader& _home;
};

} // namespace quorvia
