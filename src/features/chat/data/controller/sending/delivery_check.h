#pragma once

#include "base/task.h"
#include "features/chat/data/controller/history/history_loader.h"

#include <QSet>
#include <QString>

namespace quorvia {

/// Asks the server whether it holds an own message that may have reached it, before that message is sent again:
/// it pages forward through what the conversation holds since the message was typed. A copy found there settles the
/// message where it stands. The open conversation's failed messages that may be on the server are asked about as
/// soon as its newest page is in, so that one that the server holds does not go on showing as failed.
class DeliveryCheck : public ChatService {
public:
    enum class Answer {
        /// The server's copy has settled the message, or the message is gone: nothing is left to send.
        held,
        /// The server does not hold it, which the message now says.
        notHeld,
        /// The server did not answer in time, or the conversation was left.
        unanswered,
    };

    DeliveryCheck(const ChatState& state, HistoryLoader& history);

    /// For an own message of the open conversation.
    Task<Answer> ask(KivMessage message);
    /// Shows the message as waiting for that answer, or for a connection to ask.
    void showWaiting(const QString& localId);

private:
    Task<> _askAboutShownNextTurn();
    void _askAboutShown();
    void _showAsked();
    void _failWaiting();

    HistoryLoader& _history;
    /// Of this visit, by local id and retry count: each attempt that timed out is asked about once by itself.
    QSet<QString> _asked;
    bool _lookQueued = false;
};

} // namespace quorvia
