/*
 * Turns a home snapshot into JSON text and back. `encode` writes the list's metadata and a reduced
 * record of each conversation, then shortens the list until the text fits. `fromJson` reads the
 * same lower-case keys and fills the bundle with conversations alone. The size test is shared with
 * the home cache, which applies it again before parsing.
 */
#include "features/chat/data/cache/home_snapshot.h"

#include "features/chat/data/api/reply_readers.h"

namespace quorvia {
namespace {

// Snapshots of a lower version still give their conversations, but their `directoryloaded` is not
// believed.
constexpr int kCacheVersion = 2;
// Applies to the UTF-16 code units and to the UTF-8 bytes alike.
constexpr qsizetype kMaxSize = 262'144;
constexpr qsizetype kMaxFieldSize = 128;
constexpr qsizetype kMaxAvatarSize = 2048;

// clang-format off
/// The raw keys that identify, order and flag a conversation.
constexpr Key kPreservedKeys[] = {
    "adminPeerNotice", "bizid", "bizId", "chatid", "chatId", "chatlinkid", "chatLinkid", "chatLinkId", "chatLinkID",
    "chatlinkmetaid", "chatLinkMetaId", "chatUpdateTime", "chatuptime", "cid", "conversationid", "conversationId",
    "createtime", "createTime", "groupid", "groupId", "historyrevision", "historyRevision", "id", "imChatlinkid",
    "imChatLinkId", "lastmsgid", "lastMsgId", "linkid", "linkId", "mid", "msgfrequency", "msgFrequency", "msgid",
    "peer_chat_notice", "peerChatNotice", "revision", "sendtime", "sendTime", "serverChatlinkid", "serverChatLinkId",
    "sessionid", "sessionId", "stickerfrequency", "stickerFrequency", "time", "topflag", "topFlag", "uid",
    "updatetime", "updateTime", "msgfreeflag", "msgFreeFlag", "status", "groupstatus", "groupStatus",
};
// clang-format on

QString bounded(const QString& text, qsizetype size = kMaxFieldSize) {
    return leftCodePoints(text, size);
}

Json homeCacheChatJson(const KivChat& chat) {
    Json entry = Json::object();
    // The raw values go in first, so that the model's own values, set below, win where both use a
    // key such as "id" or "sendtime".
    for (const Key key : kPreservedKeys) {
        if (const Json value = plainValue(chat.raw()[key]); !value.isNull()) {
            entry.set(key, value.isString() ? bounded(value.textOr()) : value);
        }
    }
    // Writes one text under each of its aliases: a group id of "77" is stored as both `groupid`
    // and `bizid`. An unknown text gives an empty key list, so nothing is set.
    const auto setIfKnown = [&entry](AliasKeys keys, const std::optional<QString>& text) {
        for (const Key key : text ? keys : AliasKeys()) {
            entry.set(key, bounded(*text));
        }
    };
    entry.set("id", bounded(chat.id()))
        .set("name", bounded(chat.name()))
        .set("chatlinkid", bounded(chat.chatlinkid()))
        .set("chatmode", chat.isGroup() ? ChatMode::kGroup : ChatMode::kOneToOne);
    setIfKnown({"serverChatlinkid"}, chat.serverChatlinkid());
    setIfKnown({"groupid", "bizid"}, chat.groupid());
    setIfKnown({"peerUid", "uid", "bizid"}, chat.peerUid());
    // An avatar that is too long is left out and not cut, since a shortened value would no longer
    // name the picture.
    if (chat.avatar() && chat.avatar()->size() <= kMaxAvatarSize) {
        entry.set("avatar", chat.avatar());
    }
    return entry.set("msgresume", bounded(chat.lastMessage(), 512))
        .set("sendtime", bounded(chat.time(), 64))
        .set("notreadcount", chat.unread());
}

} // namespace

QString ChatHomeSnapshot::encode(const QString& userId) const {
    Json map =
        Json::object({{"cacheversion", kCacheVersion}, {"owneruid", bounded(userId, 64)}, {"cachedat", cachedAt}});
    if (!isBlank(conversationVersion)) {
        map.set("conversationversion", bounded(conversationVersion));
    }
    if (conversationTotal > 0) {
        map.set("conversationtotal", conversationTotal);
    }
    // Tests whether the count is known, not whether it is above zero: a known 0 is written, and an
    // unknown count leaves the key out.
    if (totalUnread) {
        map.set("totalunread", totalUnread);
    }
    // The directory is not stored, so it is complete only when it is empty.
    map.set("directoryloaded", directoryLoaded && bundle.contacts.isEmpty() && bundle.groups.isEmpty());

    // The records are made once; each round below only drops some and encodes the rest again.
    Json::Array entries = Json::arrayOf(bundle.chats.mid(0, kMaxChats), homeCacheChatJson).items();
    while (true) {
        const QString text =
            map.with({{"chats", Json::array(entries)}, {"contacts", Json::array()}, {"groups", Json::array()}})
                .encode();
        // A single record is returned even if it is too large. Without this the loop would never
        // end, as halving 1 with rounding up gives 1 again.
        if (fitsSizeLimit(text) || entries.size() <= 1) {
            return text;
        }
        // Keeps the front of the list, so the top conversations survive: 50, 25, 13, 7, 4, 2, 1.
        entries.resize((entries.size() + 1) / 2);
    }
}

ChatHomeSnapshot ChatHomeSnapshot::fromJson(const Json& map) {
    ChatHomeSnapshot snapshot;
    snapshot.conversationTotal = intValue(map["conversationtotal"]);
    snapshot.conversationVersion = firstText(map, {"conversationversion"});
    snapshot.totalUnread = intIfPresent(map, "totalunread");
    snapshot.cachedAt = intValue(map["cachedat"]);
    // Without a stored true the directory counts as not loaded.
    snapshot.directoryLoaded =
        intValue(map["cacheversion"]) >= kCacheVersion && map["directoryloaded"].asBool() == true;
    snapshot.bundle = {.chats = recordsFrom(map["chats"], &KivChat::fromJson).mid(0, kMaxChats),
                       .directoryLoaded = snapshot.directoryLoaded};
    return snapshot;
}

bool ChatHomeSnapshot::fitsSizeLimit(const QString& text) {
    // UTF-8 takes at least one byte per code unit, so the first test spares converting text that
    // must fail anyway. The second is still needed: 100,000 Chinese characters pass the first, but
    // take 300,000 bytes.
    return text.size() <= kMaxSize && text.toUtf8().size() <= kMaxSize;
}

} // namespace quorvia
