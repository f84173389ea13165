#pragma once

#include "base/task.h"
#include "features/chat/data/controller/sending/message_sender.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <unordered_map>

namespace quorvia {

/// Sends texts over the socket. One stays pending until the server's copy, a refusal or its time-out ends that.
class TextSender : public MessageSender {
public:
    TextSender(const ChatState& state, const Uses& uses);

    /// True when an echo was added. Otherwise the banner gives the reason, if there is one.
    bool sendText(const QString& text, const QStringList& atUids, const std::optional<KivMessage>& quoteMessage);
    void retry(const KivMessage& message);
    /// An own message came from the server, and may be the copy of a text whose conversation the user has left.
    void confirm(const KivMessage& copy);
    /// The server refused the text, which is gone from the chat: its time-out has nothing left to decide.
    void forget(const QString& localId);

private:
    struct LeftBehind {
        KivChat chat;
        KivMessage echo;
        /// `StoreWriteBehind::clearsOf` the conversation when the user left it.
        int clears = 0;
    };

    /// Sends a text that may have reached the server only once the server has told that it does not hold it.
    Task<> _retryOnceAnswered(KivChat chat, KivMessage failed);
    void _sendAgain(const KivChat& chat, const KivMessage& failed);
    void _leaveConversation();
    void _settleShownCopies();
    void _timeOut(const QString& localId);
    [[nodiscard]] bool _passesPolicy(const KivChat& chat);
    Task<> _deliver(KivChat chat, OutgoingText text, qint64 attempt);
    [[nodiscard]] bool _isCurrentAttempt(const QString& localId, qint64 attempt) const;
    void _startTimeout(const QString& localId);
    bool _failIfSending(const QString& localId, const QString& reason);
    void _scheduleReconcile(const KivChat& chat);

    /// The texts whose packet has not gone out yet.
    QSet<QString> _unsent;
    /// The texts that went out, but were still unconfirmed when the user left their conversation. The server's copy
    /// settles one, however it comes.
    QList<LeftBehind> _leftBehind;
    std::unordered_map<QString, SessionTimer> _timeouts;
    SessionTimer _reconcileTimer{_context};
};

} // namespace quorvia
