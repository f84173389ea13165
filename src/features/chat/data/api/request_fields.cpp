/*
 * Builds the fields that name a conversation in a request and refuses broadcasts to too many
 * targets. `chatlinkidQuery` expects the form that `chatFields` made, so the link id is worked out
 * in one place.
 */
#include "features/chat/data/api/request_fields.h"

#include "core/network/api_exception.h"
#include "features/chat/domain/policy/chat_target_limit.h"

namespace quorvia {

Form chatFields(const KivChat& chat, const QString& sourceChatlinkid) {
    // For a group, the link id itself is the last source of the group's id.
    const QString groupid = firstText({chat.groupid(), firstText(chat.raw(), {"groupid", "groupId", "bizid", "bizId"}),
                                       chat.isGroup() ? positiveId(chat.chatlinkid()) : QString()});
    // A group's link is derived from its id, so `sourceChatlinkid` matters only for other chats or
    // when no group id was found.
    const QString chatlinkid =
        chat.isGroup() && !groupid.isEmpty() ? groupLinkId(groupid) : firstText({sourceChatlinkid, chatlinkidOf(chat)});
    if (chatlinkid.isEmpty() || chatlinkid == u"0") {
        throw ApiException(u"会话不存在，请重新进入聊天后再试"_s);
    }
    return {
        {"chatlinkid", chatlinkid},
        {"chatmode", chat.isGroup() ? ChatMode::kGroup : ChatMode::kOneToOne},
        {"groupid", unlessEmpty(groupid)},
        {"touid", unlessEmpty(peerUidOf(chat))},
    };
}

Form chatlinkidQuery(const Form& fields) {
    return {{"chatlinkid", unlessEmpty(trim(fields.value("chatlinkid").value_or(QString())))}};
}

QString peerUidOf(const KivChat& chat) {
    return firstText({chat.peerUid(), peerUidOf(chat.raw())});
}

void checkTargetLimit(const ChatTargets& targets) {
    if (exceedsChatTargetLimit(targets.uids, targets.groupIds)) {
        throw ApiException(u"单次转发或群发最多1000个对象（单聊好友和群聊合计），请减少选择范围。"_s);
    }
}

} // namespace quorvia
