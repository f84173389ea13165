#include "features/chat/data/controller/rules/delivery_state.h"

#include "features/chat/domain/json_readers.h"

namespace quorvia {

bool isPendingMessage(const KivMessage& message) {
    return (message.sending() || boolValue(message.raw()["waitingForSync"])) && !messageSendFailed(message);
}

bool isUnconfirmedMessage(const KivMessage& message) {
    return message.isLocal() ? messageSendFailed(message) || isPendingMessage(message)
                             : message.sending() && isPendingMessage(message);
}

KivMessage asFailed(const KivMessage& message, const QString& reason) {
    return message.copyWith(
        message.raw().with({{"failed", true}, {"waitingForSync", false}, {"lastSendError", reason}}),
        {.sending = false});
}

KivMessage asStored(const KivMessage& message) {
    const bool textUnderWay =
        message.contentType() == ContentType::kText && message.isLocal() && !message.mid() && message.sending();
    return textUnderWay ? asFailed(message, kNotSentText.toString()) : message;
}

KivMessage asRetried(const KivMessage& message) {
    const qint64 retries = intValue(message.raw()["retryCount"]) + 1;
    return message.copyWith(
        message.raw().with(
            {{"failed", false}, {"waitingForSync", true}, {"retryCount", retries}, {"lastSendError", QString()}}),
        {.sending = true});
}

} // namespace quorvia
