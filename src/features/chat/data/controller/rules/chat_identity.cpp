/*
 * Decides which conversation a KivChat stands for, although its ids may sit in typed fields, in
 * the raw map or in the link id. The functions keep no state and try the sources in a fixed order,
 * taking the first that holds text. A link id that starts with "-" is treated as a group's
 * throughout. The keys and targets built here depend on that order, so changing it changes what
 * matches.
 */
#include "features/chat/data/controller/rules/chat_identity.h"

#include "base/text.h"
#include "core/network/api_exception.h"
#include "features/chat/domain/json_readers.h"
#include "features/chat/domain/record_support.h"

#include <optional>

namespace quorvia {

// One shared id is enough, which is why the relation does not chain: a chat with link 5 and peer 7
// equals one with just link 5 and one with link 9 and peer 7, yet those two differ from each
// other.
bool sameChat(const KivChat& left, const KivChat& right) {
    if (left.isGroup() != right.isGroup()) {
        return false;
    }
    if (sameChatlinkid(left.chatlinkid(), right.chatlinkid())) {
        return true;
    }
    // The leading test keeps two chats that both lack the id from counting as equal.
    return left.isGroup() ? left.groupid() && left.groupid() == right.groupid()
                          : left.peerUid() && left.peerUid() == right.peerUid();
}

bool sameChatlinkid(const QString& left, const QString& right) {
    return !left.isEmpty() && left == right;
}

QString groupidForChat(const KivChat& chat) {
    if (!chat.isGroup()) {
        return {};
    }
    // A stated group id settles the matter; the raw map and the link are not consulted after it.
    if (const std::optional<QString> stated = nullableText(chat.groupid())) {
        return positiveId(*stated);
    }
    // Only a link with a leading "-" can stand in for the group id, so "-88" leads to group 88
    // while a link of 900 is ignored.
    const QString link = chat.chatlinkid().startsWith(u'-') ? chat.chatlinkid() : QString();
    return positiveId(
        firstText({groupIdOf(chat.raw()), firstText(chat.raw(), {"groupid", "groupId", "bizid", "bizId"}), link}));
}

bool isGroupChatOf(const KivChat& chat, const QString& groupid) {
    return !groupid.isEmpty() && groupidForChat(chat) == groupid;
}

QStringList chatReadKeys(const KivChat& chat) {
    QStringList keys;
    // The prefix keeps a group, a peer and a link with the same number apart. Peer 42 with link
    // 900 gives "peer:42" and "link:900"; an empty id adds no key.
    const auto add = [&keys](const QString& prefix, const QString& id) {
        if (!id.isEmpty()) {
            keys.append(prefix + id);
        }
    };
    if (chat.isGroup()) {
        add(u"group:"_s, groupidForChat(chat));
    } else {
        add(u"peer:"_s, positiveId(firstText({chat.peerUid(), firstText(chat.raw(), {"bizid", "bizId", "uid"})})));
    }
    add(u"link:"_s, chatlinkidOf(chat));
    return keys;
}

QString historyChatKey(const KivChat& chat) {
    return firstText({chatlinkidOf(chat), chat.groupid(), chat.peerUid(), chat.id()});
}

QString lastMessageIdOf(const KivChat& chat) {
    return firstText(chat.raw(), {"lastmsgid", "lastMsgId", "msgid", "mid"});
}

// A link id of "0" counts as none, just like an empty one.
bool hasUsableLinkId(const KivChat& chat) {
    const QString link = chatlinkidOf(chat);
    return !link.isEmpty() && link != u"0";
}

ImTarget imTargetOf(const KivChat& chat) {
    if (!hasUsableLinkId(chat)) {
        throw ApiException(kMissingLinkIdText.toString());
    }
    return {.chatlinkid = chatlinkidOf(chat), .isGroup = chat.isGroup()};
}

QString sourceChatlinkidForMessages(const QList<KivMessage>& messages, const KivChat& chat) {
    if (chat.isGroup()) {
        const QString groupid = firstText(
            {chat.groupid(), firstText(chat.raw(), {"groupid", "groupId", "bizid", "bizId"}), chat.chatlinkid()});
        if (!groupid.isEmpty()) {
            return groupLinkId(groupid);
        }
    }
    // A one-to-one operation must not go out under a group's link, so such a value is dropped from
    // the typed link fields.
    const auto unlessGroup = [](const QString& link) { return link.startsWith(u'-') ? QString() : link; };
    // The first message that yields a link decides for the whole list; the conversation's own ids
    // are the fallback.
    for (const KivMessage& message : messages) {
        if (QString link = firstText(message.raw(), kLinkIdKeys, unlessGroup(message.chatlinkid())); !link.isEmpty()) {
            return link;
        }
    }
    return firstText({chat.serverChatlinkid(), firstText(chat.raw(), kLinkIdKeys), chat.raw()["id"],
                      unlessGroup(chat.chatlinkid()), chatlinkidOf(chat)});
}

QString chatTargetType(const KivChat& chat) {
    return chat.isGroup() ? u"group_chat"_s : u"peer_chat"_s;
}

QString sortTimeText(Instant instant) {
    // The date, the "T" and the time to the second take 10 + 1 + 8 characters; the cut drops any
    // fraction and offset after them.
    constexpr qsizetype kToTheSecond = 19;
    return toIsoText(instant, TimeZone::local).left(kToTheSecond).replace(u'T', u' ');
}

} // namespace quorvia
