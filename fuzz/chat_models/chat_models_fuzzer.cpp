/*
 * Feeds arbitrary JSON to the readers of the chat models and aborts when a rule about stored or
 * server-supplied data breaks. The reply goes whole to the readers of replies, then each record
 * that listFrom finds in it passes through the readers of messages, chats, favorites and directory
 * entries. Results cast to void are dropped, as those calls only have to return without crashing.
 */
#include "features/chat/domain/chat_models.h"
#include "features/chat/domain/policy/curfew_state.h"
#include "features/chat/domain/policy/feature_flags.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

using namespace quorvia;

namespace {

/// A record that this client stores must read back as the same record.
void expectStoredFormHolds(const KivMessage& message) {
    // The way back is fromJson, the reader for the client's own form, not fromServerJson. Four
    // fields are compared; a difference in another field does not abort.
    const Json stored = message.toStoredJson();
    const KivMessage again = KivMessage::fromJson(stored);
    if (again.localId() != message.localId() || again.text() != message.text() || again.mid() != message.mid() ||
        again.contentType() != message.contentType()) {
        std::abort();
    }
}

void readMessage(const Json& map) {
    const KivMessage message = KivMessage::fromServerJson(map, u"fallback"_s);
    if (message.localFilePath()) {
        std::abort(); // A server never picks a local path.
    }
    expectStoredFormHolds(message);
    (void)KivMessage::fromJson(map);
    (void)message.quote();
    (void)message.timeRank();
    (void)messageSummaryText(message);
    (void)systemMessageText(message, u"我"_s);
    (void)recallNoticeText(message);
    (void)firstMediaInfo(message);
    (void)isSystemMessage(message);
    (void)messageSendFailed(message);
    (void)clientMessageIdOf(map);
    // The text is built only for a message that yields a call record; for others the optional is
    // empty.
    if (const std::optional<KivCallRecord> record = KivCallRecord::fromMessage(message)) {
        (void)callRecordText(*record);
    }
    (void)KivQuoteInfo::fromMessage(message);
}

void readChat(const Json& map) {
    const KivChat chat = KivChat::fromJson(map);
    (void)chat.sortRank();
    (void)chatlinkidOf(chat);
    (void)chatIsMuted(chat);
    (void)chatIsPinned(chat);
    (void)groupIsSuspended(chat);
    // The snapshot keeps a conversation as it was read. Left out: a map with no id of any kind, and a group with
    // a link id but no group id, whose stored "id" then reads as its group id.
    const KivChat again = KivChat::fromJson(chat.toStoredJson());
    // A single chat with link id "7" is named, so it must come back with that link id and still be
    // no group. A group with link id "7" also needs a group id to be compared. When this is false
    // the second read has still run, but its result is not checked.
    const bool named = !chat.chatlinkid().isEmpty() && (!chat.isGroup() || chat.groupid());
    if (named && (again.chatlinkid() != chat.chatlinkid() || again.isGroup() != chat.isGroup())) {
        std::abort();
    }
    // The same map serves as message and as chat, so one input reaches the code that combines the
    // two.
    const KivFavorite favorite = KivFavorite::fromMessage(KivMessage::fromServerJson(map), chat);
    (void)favorite.summary();
    (void)favoriteContentForMessage(KivMessage::fromServerJson(map));
}

void readFavorite(const Json& map) {
    const KivFavorite favorite = KivFavorite::fromServerJson(map);
    (void)favorite.summary();
    (void)KivFavorite::fromJson(favorite.toStoredJson()).summary();
    (void)KivFavorite::fromJson(map);
    // The sticker readers below get only favorites that pass this test, so a change to the test
    // also changes what reaches them.
    if (isAccountStickerFavorite(favorite)) {
        (void)accountStickerPayload(favorite);
        (void)accountStickerRemoteUrl(favorite);
        (void)accountStickerId(favorite);
    }
}

// Each map is tried as every one of these types, whatever it was meant to be, so the readers must
// cope with absent fields and fields of the wrong kind.
void readDirectory(const Json& map) {
    (void)KivGroup::fromJson(map);
    (void)KivGroupInfo::fromJson(map);
    (void)KivContact::fromJson(map);
    (void)KivFriendLabel::fromJson(map);
    (void)KivGroupFriendLabel::fromJson(map);
    (void)KivMassSendRecord::fromJson(map);
    (void)KivSystemNotice::fromJson(map);
    (void)KivCurfewState::fromJson(map).periodText();
    (void)groupRoleLabelOf(map);
    (void)peerUidOf(map);
    (void)groupIdOf(map);
    (void)unreadCount(map);
    (void)contactUid(map);
    (void)memberUid(map);
    (void)timeRank(map["time"]);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The length is passed because the input does not end in a zero byte.
    const std::optional<Json> reply = Json::parse(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!reply) {
        return 0;
    }
    (void)FeatureFlags::fromResponse(*reply);
    (void)sortGroupMembersByRole(recordsFrom(*reply, &KivGroupMember::fromJson));
    (void)mediaPayload({*reply, (*reply)["content"]});
    (void)payloadMap({*reply, (*reply)["content"]});
    const Json::Array maps = listFrom(*reply);
    for (const Json& map : maps) {
        readMessage(map);
        readChat(map);
        readFavorite(map);
        readDirectory(map);
    }
    // An object may be a record itself, so it takes the same four readers in addition to the
    // records found inside it. Arrays and plain values skip this.
    if (reply->isObject()) {
        readMessage(*reply);
        readChat(*reply);
        readFavorite(*reply);
        readDirectory(*reply);
    }
    return 0;
}
