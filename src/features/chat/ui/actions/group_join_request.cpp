/*
 * Builds the options for the join request prompt; it only fills in the texts and shows nothing
 * itself, so the caller must present it.
 */
#include "features/chat/ui/actions/group_join_request.h"

#include "base/text.h"

namespace quorvia {
namespace {

constexpr int kMessageLength = 30;

} // namespace

ui::PromptOptions groupJoinRequestPrompt(const QString& groupName, const QString& userName, QString confirm) {
    return {.title = u"申请加入“"_s + groupName + u"”"_s,
            .field = {.hint = u"入群申请说明"_s, .text = u"我是"_s + userName, .maxLength = kMessageLength},
            .confirm = std::move(confirm)};
}

} // namespace quorvia
