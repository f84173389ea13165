#include "features/chat/data/api/conversation_api.h"

#include "features/chat/data/api/reply_readers.h"
#include "features/chat/data/api/request_fields.h"

#include <algorithm>

namespace quorvia {
namespace {

constexpr int kPageSize = 50;

/// The field that names the other side: the group or the friend.
Form targetOf(const KivChat& chat) {
    if (chat.isGroup()) {
        const QString groupid =
            positiveId(firstText({chat.groupid(), firstText(chat.raw(), {"groupid", "bizid"}), chat.chatlinkid()}));
        return {{"groupid", groupid.isEmpty() ? throw ApiException(u"群ID为空"_s) : groupid}};
    }
    const QString uid = peerUidOf(chat);
    return {{"touid", uid.isEmpty() ? throw ApiException(u"好友ID为空"_s) : uid}};
}

KivChat readChat(Json map, const std::optional<QString>& avatar) {
    return KivChat::fromJson(avatar ? map.set("avatar", *avatar) : map);
}

KivChat activatedChat(const Json& data, const KivContact& contact) {
    const Json& chat = data["chat"];
    if (data.isObject()) {
        Json map = Json(data).merge(chat).set("chatmode", ChatMode::kOneToOne);
        if (chat.isObject()) {
            map.set("chatlinkid",
                    firstText({chat["chatlinkid"], chat["chatLinkId"],
                               firstText(data, {"chatlinkid", "chatLinkId", "chatLinkID", "chatLinkid"}), chat["id"]}));
        }
        map.set("uid", firstText({chat["uid"], data["uid"], data["touid"], contact.uid}));
        map.set("name", firstText({chat["name"], chat["nick"], data["name"], data["nick"], contact.name}));
        if (KivChat activated = readChat(map, contact.avatar); chat.isObject() || !activated.chatlinkid().isEmpty()) {
            return activated;
        }
    }
    return readChat(contact.raw.with({{"chatmode", ChatMode::kOneToOne},
                                      {"chatlinkid", contact.raw.firstOf({"chatlinkid", "id"})},
                                      {"name", contact.name},
                                      {"uid", contact.uid}}),
                    contact.avatar);
}

KivChat activatedChat(const Json& data, const KivGroup& group) {
    if (!data.isObject()) {
        return group.toChat();
    }
    const Json& chat = data["chat"].isObject() ? data["chat"] : data;
    return readChat(group.toStoredJson().merge(chat).with({{"groupid", group.groupid},
                                                           {"bizid", group.groupid},
                                                           {"chatmode", ChatMode::kGroup},
                                                           {"name", firstText({chat["name"], group.name})}}),
                    group.avatar);
}

} // namespace

Task<QList<KivChat>> ConversationApi::loadConversations() {
    const Json reply = co_await _get(u"/chat/list"_s);
    co_return recordsFrom(reply["data"], &KivChat::fromJson);
}

Task<ChatConversationPage> ConversationApi::loadConversationPage(qint64 offset, QString knownVersion) {
    offset = std::max<qint64>(offset, 0);
    const Json reply =
        co_await _getOnce(u"/recovery/conversations"_s,
                          {{"offset", offset}, {"limit", kPageSize}, {"version", unlessEmpty(trim(knownVersion))}});
    const Json& page = reply["data"];
    if (!page.isObject()) {
        throw ApiException(u"会话分页响应格式错误"_s);
    }
    co_return ChatConversationPage{
        .items = recordsFrom(page["items"], &KivChat::fromJson),
        .version = firstText(page, {"version"}),
        .total = intValue(page["total"]),
        .offset = intValue(page["offset"], offset),
        .unchanged = flagValue(page["unchanged"]),
        .hasMore = flagValue(page["hasMore"]),
        .unreadTotal = intIfPresent(page, "unreadTotal"),
    };
}

Task<ChatDirectory> ConversationApi::loadHomeDirectory(QString userId) {
    const Json reply = co_await _get(u"/chat/mailList"_s);
    ChatDirectory directory{identifiedRecords(reply["data"]["fd"], &KivContact::uid),
                            identifiedRecords(reply["data"]["group"], &KivGroup::groupid)};
    directory.contacts.removeIf([&userId](const KivContact& contact) { return contact.uid == userId; });
    co_return directory;
}

Task<QList<KivSystemNotice>> ConversationApi::loadSystemNotices() {
    const Json reply = co_await _get(u"/user/noticeList"_s);
    QList<KivSystemNotice> notices = recordsFrom(reply["data"], &KivSystemNotice::fromJson);
    notices.removeIf([](const KivSystemNotice& notice) { return !notice.isValid(); });
    co_return notices;
}

Task<> ConversationApi::readAck(QString chatlinkid) {
    try {
        co_await _get(u"/chat/readAck"_s, {{"chatlinkid", chatlinkid}});
    } catch (const std::exception&) {
        // The conversation is acknowledged again the next time it is shown.
    }
}

Task<> ConversationApi::updateChatMuted(KivChat chat, bool muted) {
    co_await _submit(u"/chat/msgfreeflag.tio_x"_s, Form{{"freeflag", muted ? 1 : 2}}.merge(targetOf(chat)));
}

Task<> ConversationApi::updateChatPinned(KivChat chat, bool pinned) {
    return _submit(u"/chat/oper.tio_x"_s, {{"chatlinkid", chatlinkidOf(chat)}, {"oper", pinned ? 21 : 22}});
}

Task<> ConversationApi::deleteChatSession(KivChat chat, bool deleteHistory) {
    return _submit(u"/chat/oper.tio_x"_s, {{"chatlinkid", chatlinkidOf(chat)}, {"oper", deleteHistory ? 1 : 11}});
}

Task<> ConversationApi::reportChat(KivChat chat, QString reason, QStringList imageUrls) {
    imageUrls.removeIf(isBlank);
    co_await _submit(u"/sys/report.tio_x"_s,
                     Form{{"reason", trim(reason)}, {"imgs", imageUrls.join(u',')}}.merge(targetOf(chat)));
}

Task<KivChat> ConversationApi::activateP2P(KivContact contact) {
    const Json reply = co_await _get(u"/chat/actChat"_s, {{"touid", contact.uid}});
    co_return activatedChat(reply["data"], contact);
}

Task<KivChat> ConversationApi::activateGroup(KivGroup group) {
    try {
        const Json reply = co_await _get(u"/chat/actChat"_s, {{"groupid", group.groupid}});
        co_return activatedChat(reply["data"], group);
    } catch (const ApiException& failure) {
        if (!failure.recoverable) {
            throw;
        }
        co_return group.toChat();
    }
}

Task<qint64> ConversationApi::checkCardJoinGroup(QString senderUid, QString groupid, QString sendTime) {
    const Json reply =
        co_await _get(u"/chat/checkCardJoinGroup.tio_x"_s,
                      {{"groupid", groupid}, {"applyuid", senderUid}, {"sendtime", unlessEmpty(sendTime)}});
    co_return intValue(reply["data"]);
}

Task<> ConversationApi::joinGroupFromCard(GroupJoinRequest request) {
    return _submit(u"/group/applyJoinGroup.tio_x"_s, {{"groupid", request.groupid},
                                                      {"applymsg", trim(request.message)},
                                                      {"applyType", qToUnderlying(request.source)},
                                                      {"sourceMid", unlessEmpty(trim(request.sourceMid))}});
}

} // namespace quorvia
