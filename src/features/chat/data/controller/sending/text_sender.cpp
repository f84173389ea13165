/*
 * Takes a text from the input to the socket and follows it until it is confirmed, refused or timed
 * out. `sendText` adds the echo and starts `_deliver`, which waits for the connection, has the
 * echo stored as handed over and writes the packet; `retry` ends in the same `_deliver`, after a
 * delivery check if the earlier attempt may have arrived. The local id links the echo, its
 * time-out and its entry in `_unsent`. When the user leaves, unsent texts fail at once, and those
 * under way move to `_leftBehind` until a server copy or the time-out settles them.
 */
#include "features/chat/data/controller/sending/text_sender.h"

#include "base/text.h"
#include "core/diagnostics/kiv_operation_log.h"
#include "core/diagnostics/traced_action.h"
#include "core/network/api_exception.h"
#include "features/chat/data/controller/rules/chat_identity.h"
#include "features/chat/data/controller/rules/delivery_state.h"
#include "features/chat/data/controller/rules/message_list.h"
#include "features/chat/data/controller/rules/server_texts.h"
#include "features/chat/data/im/kiv_im_client.h"
#include "features/chat/domain/json_readers.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <utility>

namespace quorvia {
namespace {

constexpr Duration kSendTimeout = 15s;
constexpr Duration kReconcileDelay = 900ms;

} // namespace

TextSender::TextSender(const ChatState& state, const Uses& uses) : MessageSender(state, uses) {
    connect(&_open, &OpenConversation::leaving, this, &TextSender::_leaveConversation);
    connect(&_open, &OpenConversation::changed, this, &TextSender::_settleShownCopies);
}

bool TextSender::sendText(const QString& text, const QStringList& atUids,
                          const std::optional<KivMessage>& quoteMessage) {
    OutgoingText outgoing{.text = trim(text), .atUids = distinctIds(atUids)};
    if (_context.isDisposed() || !_open.chat() || outgoing.text.isEmpty()) {
        return false;
    }
    const KivChat chat = *_open.chat();
    if (!_passesPolicy(chat)) {
        return false;
    }
    KivOperationLog::beginAction(
        u"chat.send_text"_s, chatTargetType(chat),
        {.targetId = chatlinkidOf(chat),
         .details = Json::object(
             {{"length", outgoing.text.size()}, {"hasQuote", quoteMessage.has_value()}, {"atCount", atUids.size()}})});
    if (!hasUsableLinkId(chat)) {
        _banner.show(kMissingLinkIdText.toString());
        return false;
    }

    // Attempt 0 is an echo that does not leave because the history is still loading; its first
    // retry then counts as attempt 1.
    Json raw = Json::object({{"sendAttempt", _uses.history.blocksSend() ? 0 : 1}});
    if (quoteMessage) {
        const KivQuoteInfo& quote = outgoing.quote.emplace(KivQuoteInfo::fromMessage(*quoteMessage));
        raw.set("quotemid", quote.quotemid).set("quotemsgcontent", quote.quotemsgcontent);
        raw.set("quotemsgtype", quote.quotemsgtype).set("quotesrcnick", quote.quotesrcnick);
    }
    if (chat.isGroup() && !outgoing.atUids.isEmpty()) {
        raw.set("at", outgoing.atUids.join(u','));
    }
    // The echo must be in the open conversation before `_deliver` runs, which looks it up there by
    // its id and gives up on a text it cannot find.
    const KivMessage echo = _addEcho({.text = outgoing.text, .summary = outgoing.text, .raw = raw});
    if (echo.sending()) {
        outgoing.clientMessageId = echo.localId();
        _deliver(chat, outgoing, 1);
    }
    _open.publish();
    // A kill in any later turn finds the text in the store.
    _open.flushCache();
    return true;
}

void TextSender::retry(const KivMessage& message) {
    const std::optional<KivMessage> failed = _retryable(message);
    if (!failed || !_passesPolicy(*_open.chat())) {
        return;
    }
    if (mayHaveReachedServer(*failed)) {
        _retryOnceAnswered(*_open.chat(), *failed);
    } else {
        _sendAgain(*_open.chat(), *failed);
    }
}

Task<> TextSender::_retryOnceAnswered(KivChat chat, KivMessage failed) {
    _uses.check.showWaiting(failed.localId());
    _open.publish();
    const DeliveryCheck::Answer answer = co_await _uses.check.ask(failed);
    if (const std::optional<KivMessage> unsent = _toSendAfter(answer, chat, failed.localId())) {
        _sendAgain(chat, *unsent);
    }
}

void TextSender::_sendAgain(const KivChat& chat, const KivMessage& failed) {
    // The higher number stops an older `_deliver` that is still waiting for the connection: it
    // holds 1, the message now says 2, so only the new attempt writes the packet.
    const qint64 attempt = intValue(failed.raw()["sendAttempt"]) + 1;
    const KivMessage retried = asRetried(failed.copyWith(failed.raw().with({{"sendAttempt", attempt}})));
    const TracedAction action(
        u"chat.retry_text"_s, chatTargetType(chat),
        {.targetId = chatlinkidOf(chat),
         .details = Json::object({{"localId", retried.localId()}, {"retryCount", retried.raw()["retryCount"]}})});
    _showAgain(retried);
    _deliver(chat,
             {.text = retried.text(),
              .atUids = idList(retried.raw()["at"].textOr()),
              .clientMessageId = retried.localId(),
              .quote = retried.quote()},
             attempt);
    _open.publish();
    action.finish({.result = u"queued"_s});
}

void TextSender::confirm(const KivMessage& copy) {
    MessageList echoes;
    // `echoes` has the order of `_leftBehind`, so an index found in one is valid in the other. At
    // most one entry goes for each copy that arrives.
    for (const LeftBehind& text : std::as_const(_leftBehind)) {
        echoes.append(text.echo);
    }
    if (const std::optional<qsizetype> confirmed = echoes.findExisting(copy)) {
        _leftBehind.removeAt(*confirmed);
    }
}

void TextSender::forget(const QString& localId) {
    _timeouts.erase(localId);
    _unsent.remove(localId);
}

bool TextSender::_passesPolicy(const KivChat& chat) {
    try {
        _uses.policy.throwIfSendBlocked(chat);
        return true;
    } catch (const ApiException& refusal) {
        _banner.show(refusal.message());
        return false;
    }
}

// Chat and text are taken by value, as the coroutine may outlive the caller's references. The
// time-out starts before the connection is awaited, so its 15 seconds include connecting. A text
// that cannot be written stays pending with its error in `lastSendError`; nothing here tries
// again.
Task<> TextSender::_deliver(KivChat chat, OutgoingText text, qint64 attempt) {
    const QString localId = text.clientMessageId;
    _unsent.insert(localId);
    _startTimeout(localId);
    co_await _uses.connection.connectIm();
    // During the wait the user may have left, the time-out may have run or a retry may have taken
    // over; each makes this attempt stale.
    if (!_isCurrentAttempt(localId, attempt)) {
        co_return;
    }
    if (_uses.history.blocksSend()) {
        _failIfSending(localId, kHistoryLoadingText.toString());
        _banner.show(kHistoryLoadingText.toString());
        co_return;
    }
    try {
        if (!_context.im().isConnected()) {
            throw ApiException(kNotSentText.toString());
        }
        // Stored before the write: if the process ends right after it, the row still tells that
        // the server may hold the text, and a retry asks first.
        _handOver(localId);
        try {
            _context.im().sendText(imTargetOf(chat), text);
        } catch (const std::exception&) {
            // The socket closed before the write: the text never left.
            _open.updateUnconfirmed(localId, asNotOnServer);
            throw;
        }
        // Only a written packet takes its id out here. After a failed write the id stays, so
        // leaving the conversation fails the text at once instead of counting it as under way.
        _unsent.remove(localId);
        _scheduleReconcile(chat);
        _uses.policy.markSendSucceeded(chat);
    } catch (const std::exception& failure) {
        // The text stays pending until its time-out.
        _open.updateUnconfirmed(localId, [&failure](const KivMessage& message) {
            return message.copyWith(message.raw().with({{"lastSendError", errorText(failure)}}));
        });
    }
}

bool TextSender::_isCurrentAttempt(const QString& localId, qint64 attempt) const {
    const std::optional<KivMessage> message = _open.findLocal(localId);
    return message && message->sending() && intValue(message->raw()["sendAttempt"]) == attempt;
}

void TextSender::_startTimeout(const QString& localId) {
    // Entries whose timers have run are swept out here. A retry finds its entry in place or makes
    // one, and `start` replaces the wait that was running.
    std::erase_if(_timeouts, [](const auto& entry) { return !entry.second.isActive(); });
    _timeouts.try_emplace(localId, _context).first->second.start(kSendTimeout, [this, localId] { _timeOut(localId); });
}

void TextSender::_timeOut(const QString& localId) {
    const QString reason = kTimedOutText.toString();
    std::optional<LeftBehind> left;
    const auto found =
        std::ranges::find(_leftBehind, localId, [](const LeftBehind& text) { return text.echo.localId(); });
    // Taken out of the list first: if it stayed, `_settleShownCopies` would turn the failed copy
    // back into the sending echo.
    if (found != _leftBehind.end()) {
        left = _leftBehind.takeAt(found - _leftBehind.begin());
    }
    // A text left behind shows as sending again once the user is back in its conversation.
    if (_failIfSending(localId, reason)) {
        _context.notify();
    } else if (left) {
        _keepFailed(left->chat, asFailed(left->echo, reason), left->clears);
    }
}

/// A text whose packet has not gone out never goes out once its conversation is left.
void TextSender::_leaveConversation() {
    // The set is swapped out for the loop, because `_failIfSending` removes ids from `_unsent` and
    // would change it while it is being walked.
    for (const QString& localId : std::exchange(_unsent, {})) {
        _failIfSending(localId, kNotSentText.toString());
    }
    // A text left behind earlier and now shown again would be listed twice. It is dropped here and
    // added anew below if it is still sending, with the present clear count.
    _leftBehind.removeIf([this](const LeftBehind& text) { return _open.findLocal(text.echo.localId()).has_value(); });
    for (const KivMessage& message : _open.messages()) {
        if (message.sending() && _timeouts.contains(message.localId())) {
            _leftBehind.append({*_open.chat(), message, _writeBehind.clearsOf(*_open.chat())});
        }
    }
}

/// A copy with a server id, from a history page or the store, shows that the server holds the text, even once the
/// user has deleted that copy again. Without one, the store's row of the text reads as failed; while its time-out
/// runs, it is still on its way.
void TextSender::_settleShownCopies() {
    if (_leftBehind.isEmpty()) {
        return;
    }
    _leftBehind.removeIf([this](const LeftBehind& text) {
        return std::ranges::any_of(_open.messages(), [&text](const KivMessage& message) {
            return message.mid() && message.localId() == text.echo.localId();
        });
    });
    // Once shown again, it is the open conversation's like any other text, so a later failure stays.
    QList<KivMessage> underWay;
    // The echoes are collected here and written back after the pass, so that `_leftBehind` is not
    // touched while it is being walked, should an update emit `changed` and run this method again.
    _leftBehind.removeIf([this, &underWay](const LeftBehind& text) {
        const std::optional<KivMessage> shown = _open.findLocal(text.echo.localId());
        if (shown && !shown->mid() && messageSendFailed(*shown) && _open.isOpen(text.chat)) {
            underWay.append(text.echo);
            return true;
        }
        return false;
    });
    for (const KivMessage& echo : std::as_const(underWay)) {
        _open.updateUnconfirmed(echo.localId(), [&echo](const KivMessage&) { return echo; });
    }
}

bool TextSender::_failIfSending(const QString& localId, const QString& reason) {
    _unsent.remove(localId);
    // A message that is confirmed or already failed does not match, so a late time-out changes
    // nothing and the answer is false.
    const bool failed = _open.updateWhere(
        [&localId](const KivMessage& message) { return message.sending() && message.localId() == localId; },
        [&reason](const KivMessage& message) { return asFailed(message, reason); });
    if (failed) {
        _open.cacheMessages();
    }
    return failed;
}

void TextSender::_scheduleReconcile(const KivChat& chat) {
    // Each text restarts the single timer: packets written at 0, 300 and 600 ms lead to one
    // refresh at 1500 ms. Whether the chat is open is checked only then, since the user may have
    // moved on.
    _reconcileTimer.start(kReconcileDelay, [this, chat] {
        _uses.home.requestBackgroundRefresh(u"text_batch_sent"_s);
        if (_open.isOpen(chat) && _context.im().isConnected()) {
            _uses.history.requestInitial(true);
        }
    });
}

} // namespace quorvia
