/*
 * Recalls, deletes and edits messages, lists who has read a group message, and searches chats.
 * Changes are passed to the messenger with the caller as actor. The three search routes differ
 * only in the links they collect; one shared function then matches, sorts and pages the messages.
 * It works on pointers into the threads, which must stay unchanged until the page is built.
 */
#include "standin/chat/endpoints/endpoints.h"
#include "standin/chat/state/wire.h"

#include <QJsonDocument>

#include <algorithm>

namespace standin::chat {
namespace {

QJsonValue operate(Services& chat, const Call& call) {
    const Target target = namedLink(chat.state, call).target;
    // Both operations read "mids", but a recall takes it as a single number and a deletion as a
    // list.
    if (choice(call, "oper", {OperationKind::DeleteForSelf, OperationKind::Recall}) == OperationKind::Recall) {
        chat.messenger.recall(actorOf(call), target, call.number("mids"));
    } else {
        chat.messenger.deleteForSelf(actorOf(call), target, call.ids("mids"));
    }
    return {};
}

QJsonValue edit(Services& chat, const Call& call) {
    chat.messenger.edit(actorOf(call), namedLink(chat.state, call).target, call.number("mid"), call.textOr("text"));
    return {};
}

QJsonValue readers(Services& chat, const Call& call) {
    const Id mid = call.number("mid");
    const QList<Group*> groups = chat.state.groupsOf(call.userId());
    // The request names no group, so the message is looked for in the threads of the caller's
    // groups. One from a private chat or a foreign group therefore counts as missing.
    const auto home =
        std::ranges::find_if(groups, [&](const Group* group) { return group->thread.messages.contains(mid); });
    require(home != groups.end(), "消息不存在");
    const Group& group = **home;
    QJsonArray list;
    for (const Link* link : chat.state.linksOf(call.userId(), toGroup(group.id))) {
        // readUpTo is a high-water mark: a link read up to 120 has read message 100 too. The
        // sender is not listed as a reader.
        if (link->readUpTo >= mid && link->owner != group.thread.messages.at(mid).sender) {
            list.append(wire::member(chat.state, group, link->owner));
        }
    }
    return QJsonObject{{"list", list}};
}

/// The words by which a message is found: its text, or the name of its file.
QString searchedText(const Message& message) {
    if (message.recalled || message.system) {
        return {};
    }
    if (message.type == ContentType::File) {
        // The content of a file message is JSON. If it does not parse or has no name, the result
        // is an empty string, which matches no key.
        return QJsonDocument::fromJson(message.content.toUtf8())["filename"].toString();
    }
    return message.type == ContentType::Text ? message.content : QString();
}

QJsonValue search(ChatState& state, const Call& call, const QList<const Link*>& links) {
    struct Hit {
        const Link* link;
        const Message* message;
    };
    const QString key = call.textOr("searchkey");
    // Needed for more than courtesy: an empty key is contained in any string, so recalled and
    // system messages would match as well.
    require(!key.isEmpty(), "请输入搜索内容");
    QList<Hit> hits;
    for (const Link* link : links) {
        for (const auto& [mid, message] : link->thread->messages) {
            if (link->shows(message) && searchedText(message).contains(key, Qt::CaseInsensitive)) {
                hits.append({link, &message});
            }
        }
    }
    // Newest first; the message id settles ties, so that pages keep a fixed order when times are
    // equal.
    std::ranges::sort(hits, std::greater{},
                      [](const Hit& hit) { return std::pair(hit.message->time, hit.message->mid); });
    return wire::page(hits, pageNumber(call), pageSize(call, 30), [&](const Hit& hit) {
        QJsonObject row = wire::message(state, *hit.link, *hit.message);
        row["chat_type"] = hit.link->target.isGroup ? "group" : "p2p";
        row["chat_name"] = state.nameFor(call.userId(), hit.link->target);
        return row;
    });
}

QJsonValue searchEverywhere(Services& chat, const Call& call) {
    QList<const Link*> links;
    for (const auto& [target, link] : chat.state.mailbox(call.userId()).links) {
        links.append(&link);
    }
    return search(chat.state, call, links);
}

QJsonValue searchGroup(Services& chat, const Call& call) {
    // Group links go by the negated group id: group 7 is link -7.
    return search(chat.state, call, {&chat.state.linkById(call.userId(), -call.number("groupid"))});
}

QJsonValue searchPair(Services& chat, const Call& call) {
    // A link id takes precedence; the peer is read only without one.
    if (call.has("chatlinkid")) {
        return search(chat.state, call, {&namedLink(chat.state, call)});
    }
    const Id peer = chat.state.requirePerson(call.number("peeruid")).id;
    return search(chat.state, call, {&chat.state.link(call.userId(), toUser(peer))});
}

} // namespace

Endpoints messageEndpoints() {
    return {
        {Verb::Post, "/chat/msgOper.tio_x", operate},
        {Verb::Post, "/pcmsg/editTextMsg.tio_x", edit},
        {Verb::Get, "/chat/groupMsgReaders.tio_x", readers},
        {Verb::Get, "/chat/searchMessages.tio_x", searchEverywhere},
        {Verb::Get, "/chat/searchGroupMessages.tio_x", searchGroup},
        {Verb::Get, "/chat/searchP2PMessages.tio_x", searchPair},
    };
}

} // namespace standin::chat
