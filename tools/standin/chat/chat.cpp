/*
 * Sets up users, friends, groups and messages in the shared `state`, and reads back what one user
 * would see of them. The helpers build on each other: `addConversations` uses `addFriends`, which
 * uses `addFriend` and `addUser`. All that is said, sent or shown as a card goes through
 * `messenger.post`.
 */
#include "standin/chat/chat.h"

#include "standin/chat/endpoints/endpoints.h"
#include "standin/chat/state/wire.h"
#include "standin/server.h"

#include <stdexcept>

namespace standin {
namespace {

// Pads to four digits, so 7 becomes "0007". A longer number such as 12345 is kept whole.
QString numbered(const QString& stem, int number) {
    return stem + QString::number(number).rightJustified(4, u'0');
}

} // namespace

// The `Services` base is built before the gateway, which receives this object. The routes keep a
// reference to it too, so it has to outlive their use by the router.
Chat::Chat(Server& server) : Services(server.world(), server.family<Media>()), gateway(server, *this) {
    chat::addEndpoints(server.router(), *this);
}

Id Chat::addUser(const QString& nick) {
    return state.world().addAccount(nick).id;
}

Id Chat::addFriend(Id uid, const QString& nick) {
    const Id other = addUser(nick);
    friends.befriend(uid, other);
    return other;
}

QList<Id> Chat::addFriends(Id uid, int count) {
    QList<Id> uids;
    for (int number = 1; number <= count; ++number) {
        uids.append(addFriend(uid, numbered("同事", number)));
    }
    return uids;
}

chat::Group& Chat::addGroup(Id owner, const QList<Id>& members, const QString& name) {
    return groups.create(owner, members, name);
}

QList<Id> Chat::addMembers(chat::Group& group, int count) {
    QList<Id> uids;
    for (int number = 1; number <= count; ++number) {
        uids.append(addUser(numbered("成员", number)));
    }
    // Room is made before anybody is added. With 8 members, a capacity of 10 and a count of 5, the
    // capacity rises to 13; one that is already large enough stays as it is.
    group.capacity = std::max<int>(group.capacity, group.members.size() + count);
    return groups.add(group, uids);
}

QList<Id> Chat::addConversations(Id uid, int count) {
    const QList<Id> peers = addFriends(uid, count);
    qint64 time = state.now();
    for (const Id peer : peers) {
        // The time is lowered before it is used: the first friend's message is one minute old, the
        // second's two. That makes the order of the returned ids run from the most recent
        // conversation to the oldest.
        messenger.post(peer, toUser(uid), {.content = "你好，我是" + state.person(peer).nick, .time = time -= 60'000});
        read(uid, toUser(peer));
    }
    return peers;
}

void Chat::addNotice(const QString& title, const QString& content) {
    state.notices.append({.id = state.nextId(), .title = title, .content = content});
}

Id Chat::addImportBatch(const QString& number, const QList<Id>& accounts) {
    return state.importBatches
        .emplaceBack(chat::ImportBatch{.id = state.nextId(), .number = number, .accounts = accounts})
        .id;
}

Id Chat::say(Id sender, chat::Target target, const QString& text) {
    return messenger.post(sender, target, {.content = text}).mid;
}

QList<Id> Chat::sayMany(Id sender, chat::Target target, int count) {
    QList<Id> mids;
    for (int number = 1; number <= count; ++number) {
        mids.append(say(sender, target, QString("消息 %1").arg(number)));
    }
    return mids;
}

Id Chat::sendFile(Id sender, chat::Target target, ContentType type, const QString& name, const QByteArray& bytes) {
    // The bytes are stored first, because the draft is made from the stored asset.
    return messenger.post(sender, target, media.draft(type, media.store(name, bytes))).mid;
}

Id Chat::sendCard(Id sender, chat::Target target, chat::Target subject) {
    return messenger.post(sender, target, chat::wire::card(state, sender, subject)).mid;
}

QByteArray Chat::conversationJson(Id uid, chat::Target target) {
    return compactJson(chat::wire::conversation(state, state.link(uid, target)));
}

QList<chat::Message> Chat::messages(Id uid, chat::Target target) {
    const chat::Link& link = state.link(uid, target);
    QList<chat::Message> shown;
    // The thread holds the messages of the conversation and the link decides which of them this
    // user sees. The result is made of copies, so later edits or recalls don't change a list
    // already taken.
    for (const auto& [mid, message] : link.thread->messages) {
        if (link.shows(message)) {
            shown.append(message);
        }
    }
    return shown;
}

Socket& Chat::socketOf(Id uid) const {
    const QList<Socket*> sockets = connections.socketsOf(uid);
    // `last` needs a list that isn't empty, so a user without a socket has to be caught here.
    if (sockets.isEmpty()) {
        throw std::out_of_range("User " + std::to_string(uid) + " has no IM socket");
    }
    return *sockets.last();
}

} // namespace standin
