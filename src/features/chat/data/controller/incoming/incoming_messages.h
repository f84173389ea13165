#pragma once

#include "base/ordered.h"
#include "base/task.h"
#include "features/chat/data/controller/history/history_loader.h"
#include "features/chat/data/controller/incoming/message_operations.h"

#include <QList>
#include <QString>

#include <optional>

namespace quorvia {

/// Takes live messages into the open conversation at once, and into the others in batches.
class IncomingMessages : public ChatService {
    Q_OBJECT

public:
    IncomingMessages(const ChatState& state, MessageOperations& operations, HistoryLoader& history, HomeLoader& home)
        : ChatService(state), _operations(operations), _history(history), _home(home) {}

    void handleLiveMessage(const ImPacket& packet);
    /// Shows a message of the open conversation, in place of its earlier copy if there is one.
    void showMessage(const KivMessage& message);
    /// Counts what waits in the batch now.
    void flushUnreadBatch();
    /// Forgets the conversation's messages that have yet to be counted or stored.
    void dropWaitingOf(const QString& chatlinkid);

signals:
    void ownMessageArrived(const quorvia::KivMessage& message);

private:
    struct PendingCache {
        KivChat chat;
        QList<KivMessage> messages;
    };

    void _applyRecallIds(const KivMessage& message);
    void _alert(const KivMessage& message) const;
    void _addToUnreadBatch(const KivMessage& message);
    /// A large batch is spread over several turns of the event loop.
    Task<> _flushInSlices();
    /// Both answer whether the list changed.
    bool _countBatched(qsizetype conversations);
    bool _count(const QString& link, const QList<KivMessage>& messages);
    Task<> _drainCache();

    MessageOperations& _operations;
    HistoryLoader& _history;
    HomeLoader& _home;
    OrderedMap<QString, QList<KivMessage>> _unreadBatch;
    SessionTimer _batchTimer{_context};
    std::optional<Duration> _lastFlushAt;
    bool _slicing = false;
    OrderedMap<QString, PendingCache> _pendingCache;
    bool _draining = false;
};

} // namespace quorvia
