/*
 * Moves an own message between the states of its delivery: pending, failed, retried, handed over
 * and awaiting an answer. The state is spread over the sending flag and several raw keys, so each
 * transition sets or removes the keys that belong together. No function changes its argument; the
 * caller must keep the returned copy. The handedOver mark is kept apart from failure, since a
 * failed message may still have arrived.
 */
#include "features/chat/data/controller/rules/delivery_state.h"

#include "features/chat/domain/json_readers.h"

namespace quorvia {

bool isPendingMessage(const KivMessage& message) {
    // A failure overrides both signs of progress, so a failed message is never pending even if one
    // of them is still set.
    return (message.sending() || boolValue(message.raw()["waitingForSync"])) && !messageSendFailed(message);
}

bool isUnconfirmedMessage(const KivMessage& message) {
    // For a message that is not local, waitingForSync alone does not count; the sending flag must
    // be set as well.
    return message.isLocal() ? messageSendFailed(message) || isPendingMessage(message)
                             : message.sending() && isPendingMessage(message);
}

KivMessage asFailed(const KivMessage& message, const QString& reason) {
    // Leaves handedOver and typedAfterMid in place, so mayHaveReachedServer can still answer for
    // the failed message.
    Json raw = message.raw().with({{"failed", true}, {"waitingForSync", false}, {"lastSendError", reason}});
    raw.remove("awaiting");
    return message.copyWith(std::move(raw), {.sending = false});
}

KivMessage asStored(const KivMessage& message) {
    // All four conditions must hold; a text with a server id, or a message of another type, is
    // stored unchanged.
    const bool textUnderWay =
        message.contentType() == ContentType::kText && message.isLocal() && !message.mid() && message.sending();
    return textUnderWay ? asFailed(message, kNotSentText.toString()) : message;
}

KivMessage asRetried(const KivMessage& message) {
    // The count carries over from earlier tries, so 2 becomes 3, while the error of the last try
    // is cleared.
    const qint64 retries = intValue(message.raw()["retryCount"]) + 1;
    Json raw = message.raw().with(
        {{"failed", false}, {"waitingForSync", true}, {"retryCount", retries}, {"lastSendError", QString()}});
    raw.remove("awaiting");
    return message.copyWith(std::move(raw), {.sending = true});
}

bool mayHaveReachedServer(const KivMessage& message) {
    // The typedAfterMid check requires a known starting point for looking the message up; "0" is
    // text and passes.
    return !message.mid() && boolValue(message.raw()["handedOver"]) && !typedAfterMidOf(message).isEmpty();
}

KivMessage asHandedOver(const KivMessage& message) {
    return message.copyWith(message.raw().with({{"handedOver", true}}));
}

// Clears what is known of the handover but leaves the failed and sending states to the caller.
KivMessage asNotOnServer(const KivMessage& message) {
    Json raw = message.raw();
    raw.remove("handedOver");
    raw.remove("awaiting");
    return message.copyWith(std::move(raw));
}

QString typedAfterMidOf(const KivMessage& message) {
    return message.raw()["typedAfterMid"].textOr();
}

// Unlike asRetried, this counts no retry, because the message is being asked about and not sent
// again.
KivMessage asAwaitingAnswer(const KivMessage& message, bool connected) {
    return message.copyWith(message.raw().with({{"failed", false},
                                                {"waitingForSync", true},
                                                {"lastSendError", QString()},
                                                {"awaiting", connected ? "answer" : "connection"}}),
                            {.sending = true});
}

QString awaitedText(const KivMessage& message) {
    // The sending flag is tested first, so a leftover awaiting key shows nothing once sending has
    // ended.
    if (!message.sending()) {
        return {};
    }
    const QString awaited = message.raw()["awaiting"].textOr();
    return awaited == u"answer"       ? u"正在向服务器确认是否已发出"_s
           : awaited == u"connection" ? u"等待网络连接"_s
                                      : QString();
}

} // namespace quorvia
