#include "features/chat/data/controller/rules/delivery_state.h"

#include "features/chat/domain/json_readers.h"

using namespace Qt::StringLiterals;

namespace quorvia {
namespace {

constexpr QStringView kClientIdPrefix = u"local-qvw-";

} // namespace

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

QString newClientMessageId(Instant typedAt, qint64 salt) {
    return u"%1%2-%3"_s.arg(kClientIdPrefix).arg(typedAt.time_since_epoch().count()).arg(salt, 0, 16);
}

std::optional<Instant> typedAtOf(const QString& clientMessageId) {
    if (!clientMessageId.startsWith(kClientIdPrefix)) {
        return std::nullopt;
    }
    const QStringView rest = QStringView(clientMessageId).sliced(kClientIdPrefix.size());
    bool read = false;
    const qint64 count = rest.first(std::max<qsizetype>(rest.indexOf(u'-'), 0)).toLongLong(&read);
    if (!read || count <= 0) {
        return std::nullopt;
    }
    return Instant(Duration(count));
}

} // namespace quorvia
