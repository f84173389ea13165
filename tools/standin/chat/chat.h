#pragma once

#include "standin/chat/services.h"
#include "standin/chat/socket/im_gateway.h"

namespace standin {

class Server;

using chat::Command;
using chat::ContentType;
using chat::toGroup;
using chat::toUser;

/// The chat service: its endpoints, the IM socket, and the handles by which a test sets the scene and acts as a user
/// who has no client.
///
///     Chat& chat = server.family<Chat>();
///     const Id me = chat.addUser("林晓");
///     const Id peer = chat.addFriend(me, "陈远");
///     const Id mid = chat.say(peer, toUser(me), "你好");
///     chat.recall(peer, toUser(me), mid);
///
/// The rest is reached through the members of `Services`: `groups.kick(…)`, `friends.request(…)`, `calls.invite(…)`,
/// `state.curfew`, `admission`, `uploads`, `forwards.pace`. `Server::post` calls any endpoint as any user, and the
/// enterprise's switches are in `ClientConfig`. What is done here reaches connected clients as it would in life.
class Chat : public chat::Services {
public:
    explicit Chat(Server& server);

    chat::ImGateway gateway;

    Id addUser(const QString& nick);
    /// A new user who is a friend of `uid`.
    Id addFriend(Id uid, const QString& nick);
    /// New friends named "同事0001" and so on.
    QList<Id> addFriends(Id uid, int count);
    /// Listed for its members, without a message.
    chat::Group& addGroup(Id owner, const QList<Id>& members, const QString& name = "项目组");
    /// New users named "成员0001" and so on.
    QList<Id> addMembers(chat::Group& group, int count);
    /// New friends with one message each, already read, a minute apart. The first answered is the most recent.
    QList<Id> addConversations(Id uid, int count);
    void addNotice(const QString& title, const QString& content);
    Id addImportBatch(const QString& number, const QList<Id>& accounts);

    /// These deliver whether or not the sender would be allowed to, and answer the messages' ids.
    Id say(Id sender, chat::Target target, const QString& text);
    /// "消息 1" to "消息 <count>".
    QList<Id> sayMany(Id sender, chat::Target target, int count);
    /// `chat::samples` makes pictures, sounds and films.
    Id sendFile(Id sender, chat::Target target, ContentType type, const QString& name, const QByteArray& bytes);
    /// The card of a user or a group.
    Id sendCard(Id sender, chat::Target target, chat::Target subject);
    void recall(Id uid, chat::Target target, Id mid) { messenger.recall({.uid = uid}, target, mid); }
    void edit(Id uid, chat::Target target, Id mid, const QString& text) {
        messenger.edit({.uid = uid}, target, mid, text);
    }
    void read(Id uid, chat::Target target) { messenger.markRead(state.link(uid, target)); }
    /// Makes clients throw away what they have stored of the conversation.
    void raiseEpoch(Id uid, chat::Target target) { ++state.thread(uid, target).epoch; }

    /// The id by which the user's client knows the conversation.
    QString linkId(Id uid, chat::Target target) { return QString::number(state.link(uid, target).id); }
    /// The conversation as the user's list would hold it, as JSON text.
    QByteArray conversationJson(Id uid, chat::Target target);
    /// What the user can see of the conversation, the oldest first.
    QList<chat::Message> messages(Id uid, chat::Target target);

    /// Sends any packet to every device of the user.
    void push(Id uid, int command, const QJsonObject& body) { connections.push(uid, Command(command), body); }
    bool isOnline(Id uid) const { return connections.isOnline(uid); }
    /// The user's newest open IM socket, to hold, cut, close or write to. Throws when there is none.
    Socket& socketOf(Id uid) const;
};

} // namespace standin
