/*
 * Finds out whether failed own messages that may have reached the server are held there. Each
 * change of the open conversation queues one look for the next turn, which asks once about each
 * attempt. Asking pages the history forward and then checks whether the local entry has been
 * replaced or given a server id. On leaving, messages still waiting for an answer are marked as
 * failed and stored.
 */
#include "features/chat/data/controller/sending/delivery_check.h"

#include "base/async.h"
#include "core/diagnostics/kiv_operation_log.h"
#include "features/chat/data/controller/rules/chat_identity.h"
#include "features/chat/data/controller/rules/delivery_state.h"
#include "features/chat/data/im/kiv_im_client.h"

#include <optional>

namespace quorvia {
namespace {

// The retry count is part of the key, so "m1:1" and "m1:2" are separate attempts and a retried
// message can be asked about again.
QString attemptKey(const KivMessage& message) {
    return message.localId() + u':' + message.raw()["retryCount"].textOr();
}

bool isAwaitingAnswer(const KivMessage& message) {
    return !awaitedText(message).isEmpty();
}

} // namespace

DeliveryCheck::DeliveryCheck(const ChatState& state, HistoryLoader& history) : ChatService(state), _history(history) {
    _history.onForwardCheckSent = [this] { _showAsked(); };
    connect(&_open, &OpenConversation::changed, this, [this] {
        if (!_lookQueued) {
            _askAboutShownNextTurn();
        }
    });
    connect(&_open, &OpenConversation::leaving, this, [this] {
        _failWaiting();
        // Forgotten so that a later visit can ask again about the same attempts.
        _asked.clear();
    });
}

// A chat must be open at the call. The message and the chat are held as copies, since the
// conversation may change or close while the history is paged.
Task<DeliveryCheck::Answer> DeliveryCheck::ask(KivMessage message) {
    const KivChat chat = *_open.chat();
    const bool reached = co_await _history.pageForwardSince(typedAfterMidOf(message));
    const std::optional<KivMessage> shown = _open.isOpen(chat) ? _open.findLocal(message.localId()) : std::nullopt;
    Answer answer = Answer::unanswered;
    // If the local entry is gone or has a server id, the server's copy has taken its place.
    if (_open.isOpen(chat) && (!shown || shown->mid())) {
        answer = Answer::held;
    } else if (shown && reached) {
        // Needs both the entry still shown without a server id and paging that reported success.
        // If paging failed, or the user has left the chat, the question stays unanswered and the
        // message unchanged.
        answer = Answer::notHeld;
        _open.updateUnconfirmed(message.localId(), asNotOnServer);
        _open.cacheMessages();
    }
    KivOperationLog::record(
        u"chat"_s, u"delivery_checked"_s,
        {.result = answer == Answer::held      ? u"held"_s
                   : answer == Answer::notHeld ? u"not_held"_s
                                               : u"unanswered"_s,
         .targetType = chatTargetType(chat),
         .targetId = chatlinkidOf(chat),
         .details = Json::object({{"localId", message.localId()}, {"since", typedAfterMidOf(message)}})});
    co_return answer;
}

void DeliveryCheck::showWaiting(const QString& localId) {
    const bool connected = _context.im().isConnected();
    _open.updateUnconfirmed(localId,
                            [connected](const KivMessage& message) { return asAwaitingAnswer(message, connected); });
}

/// Once a turn at most, however many changes it brings.
Task<> DeliveryCheck::_askAboutShownNextTurn() {
    _lookQueued = true;
    co_await nextTurn();
    // Cleared before the look, so that changes which the look itself causes can queue another one.
    _lookQueued = false;
    _askAboutShown();
}

void DeliveryCheck::_askAboutShown() {
    // Before the newest page is in, a message could be asked about although that page is about to
    // bring its copy.
    if (!_open.chat() || !_open.view().loaded || _history.awaitsNewestPage()) {
        return;
    }
    for (const KivMessage& message : _open.messages()) {
        if (message.isLocal() && message.senderUid() == _context.userId() && messageSendFailed(message) &&
            mayHaveReachedServer(message) && !_asked.contains(attemptKey(message))) {
            // Noted before asking, so that a further look, even while the answer is under way,
            // does not ask again.
            _asked.insert(attemptKey(message));
            ask(message).ignoreFailure();
        }
    }
}

// Runs when the history has sent its forward check. Messages that were waiting for the connection
// now wait for the answer, and are shown so.
void DeliveryCheck::_showAsked() {
    const bool changed = _open.updateWhere(
        [](const KivMessage& message) {
            return !message.mid() && message.raw()["awaiting"].textOr() == u"connection" && message.sending();
        },
        [](const KivMessage& message) { return asAwaitingAnswer(message, true); });
    if (changed) {
        _context.notify();
    }
}

/// The store keeps what is left waiting as failed, for the next visit to ask about again.
void DeliveryCheck::_failWaiting() {
    // Messages with a server id are passed over, as they have arrived. The cache is written only
    // if something changed.
    if (_open.updateWhere([](const KivMessage& message) { return !message.mid() && isAwaitingAnswer(message); },
                          [](const KivMessage& message) { return asFailed(message, kNotSentText.toString()); })) {
        _open.cacheMessages();
    }
}

} // namespace quorvia
