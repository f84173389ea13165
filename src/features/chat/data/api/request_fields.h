#pragma once

#include "base/form.h"
#include "features/chat/domain/chat_models.h"
#include "features/chat/domain/record_support.h" // IWYU pragma: export

#include <QStringList>

#include <optional>

namespace quorvia {

/// The fields that name a conversation to the server. Throws `ApiException` when it has no usable link id.
[[nodiscard]] Form chatFields(const KivChat& chat, const QString& sourceChatlinkid = {});
/// The query that repeats the link id of those fields.
[[nodiscard]] Form chatlinkidQuery(const Form& fields);
[[nodiscard]] QString peerUidOf(const KivChat& chat);

/// The friends and groups of a broadcast or a forward.
struct ChatTargets {
    QStringList uids;
    QStringList groupIds;
};

/// Throws `ApiException` when there are too many.
void checkTargetLimit(const ChatTargets& targets);

} // namespace quorvia
