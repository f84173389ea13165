/*
 * Counts recipients for the limit; uids and group ids are made distinct separately, so an id found
 * in both lists counts twice.
 */
#include "features/chat/domain/policy/chat_target_limit.h"

#include "features/chat/domain/json_readers.h"

namespace quorvia {

qsizetype chatTargetCount(const QStringList& uids, const QStringList& groupIds) {
    return distinctIds(uids).size() + distinctIds(groupIds).size();
}

bool exceedsChatTargetLimit(const QStringList& uids, const QStringList& groupIds) {
    return chatTargetCount(uids, groupIds) > kChatTargetLimit;
}

} // namespace quorvia
