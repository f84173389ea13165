/*
 * Stores messages in threads and pushes each change through the links, one per participant, that
 * lead to a thread. `send` checks rights, repeats and limits and then hands over to `post`, which
 * does none of this and also serves system lines and forwarding. `recall` and `edit` change the
 * message first and then use `_announce`, which logs an operation for the history and tells the
 * participants. Read and cleared marks sit on a link, so they affect one participant's view.
 */
#include "standin/chat/rules/messenger.h"

#include "standin/chat/state/wire.h"

#include <algorithm>

namespace standin::chat {
namespace {

constexpr qsizetype kLongestText = 20000;
constexpr int kReadReceipt = 7;
constexpr int kMessageRecords = 2;
constexpr int kConversationCleared = 5;

void requireElse(bool condition, int code, const QString& message) {
    if (!condition) {
        throw Refusal(Reply::fail(message, code));
    }
}

// A manager may act on ordinary members but not on other managers; a sender who has left the group
// counts as ordinary. The actor must be a member, or `at` throws.
bool mayModerate(const Group& group, Id actor, Id sender) {
    return group.members.at(actor).manages() && !(group.has(sender) && group.members.at(sender).manages());
}

} // namespace

void Messenger::checkMaySend(Id sender, Target target) {
    if (!target.isGroup) {
        // Writing to oneself needs no friendship.
        requireElse(target.id == sender || _state.areFriends(target.id, sender), kNotAFriend, "对方不是你的好友");
        return;
    }
    const Group& group = _state.joinedGroup(sender, target.id);
    const Member& member = group.members.at(sender);
    // The curfew binds groups alone, since direct messages have returned above. Managers are
    // exempt from the group-wide mute, but not from the curfew, a suspension or a mute of their
    // own.
    require(!_state.curfew.active, _state.curfew.notice);
    require(!group.suspended, "本群已封停");
    require(member.muteAt(_state.now()) == Mute::None, "你已被管理员禁言");
    require(!group.allMuted || member.manages(), "本群已禁言");
}

bool Messenger::maySend(Id sender, Target target) {
    try {
        checkMaySend(sender, target);
        // Only a `Refusal` becomes false; other exceptions pass through to the caller.
        return true;
    } catch (const Refusal&) {
        return false;
    }
}

const Message& Messenger::send(Id sender, Target target, Draft draft) {
    checkMaySend(sender, target);
    const Link& link = _state.link(sender, target);
    const std::pair<Id, QString> key{sender, draft.clientId};
    // A missing key yields 0, which counts as not seen. This stands before the text and frequency
    // checks, so a client that hands in the same message again gets its echo even within the
    // group's interval. The echo goes to the sender's link alone.
    if (const Id known = link.thread->midBySenderAndClientId.value(key); known && !_state.keepsRepeats) {
        ++link.thread->handInsBySenderAndClientId[key];
        const Message& message = link.thread->messages.at(known);
        _push(link, message);
        return message;
    }
    require(!draft.content.trimmed().isEmpty(), "消息内容不能为空");
    requireElse(draft.content.size() <= kLongestText, kSendTip, "内容有点长，请分开发送");
    if (target.isGroup) {
        Group& group = _state.group(target.id);
        // The last check, because it records the time of sending: a text refused above must not
        // use up the member's interval.
        _checkFrequency(group.members.at(sender), group);
    }
    if (!draft.clientId.isEmpty()) {
        // Counts the first accepted hand-in, as the branch above counts the repeats: a message
        // handed in three times ends at 3.
        ++link.thread->handInsBySenderAndClientId[key];
    }
    return post(sender, target, std::move(draft));
}

const Message& Messenger::post(Id sender, Target target, Draft draft) {
    // Links are made first, so that a new one counts this message as unread.
    const QList<Link*> links = _state.linksOf(sender, target);
    Thread& thread = _state.thread(sender, target);
    const Id mid = _state.nextId();
    const Message& message = thread.messages[mid] = {.mid = mid,
                                                     .sender = sender,
                                                     .type = draft.type,
                                                     .content = draft.content,
                                                     .clientId = draft.clientId,
                                                     .extra = draft.extra,
                                                     .system = draft.system,
                                                     .time = draft.time.value_or(_state.now())};
    // The first message keeps the client id. When the state keeps repeats, later copies are stored
    // without taking its place.
    if (!message.clientId.isEmpty() && !thread.midBySenderAndClientId.contains({sender, message.clientId})) {
        thread.midBySenderAndClientId.insert({sender, message.clientId}, mid);
    }
    for (Link* link : links) {
        // A hidden payload is stored and pushed, but neither lists the conversation nor counts as
        // unread.
        if (message.type != ContentType::HiddenPayload) {
            link->listed = true;
            link->activeAt = message.time;
            // The comparison adds 1 for everyone but the sender.
            link->unread += link->owner != sender;
            _state.touch(link->owner);
        }
        _push(*link, message);
    }
    // Waits until the message has been pushed to everyone. In a single loop, a viewer's read
    // receipt could reach the sender before the message's own echo.
    for (Link* link : links) {
        if (_connections.isViewing(link->owner, link->id)) {
            markRead(*link);
        }
    }
    return message;
}

void Messenger::recall(const Actor& actor, Target target, Id mid) {
    // Also refuses a message that the actor cannot see, with the same answer as for one that does
    // not exist.
    Message& message = shownMessage(_state.link(actor.uid, target), mid);
    require(message.sender == actor.uid ||
                (target.isGroup && mayModerate(_state.joinedGroup(actor.uid, target.id), actor.uid, message.sender)),
            "没有权限撤回该消息");
    require(!message.recalled && !message.system, "该消息不能撤回");
    message.recalled = true;
    _announce(actor, target, {.kind = OperationKind::Recall, .mid = mid, .actor = actor.uid});
}

void Messenger::edit(const Actor& actor, Target target, Id mid, const QString& text) {
    Message& message = shownMessage(_state.link(actor.uid, target), mid);
    require(message.sender == actor.uid, "只能编辑自己的消息");
    require(message.type == ContentType::Text && !message.recalled && !message.system, "该消息不能编辑");
    require(!text.trimmed().isEmpty(), "消息内容不能为空");
    message.content = text;
    _announce(actor, target, {.kind = OperationKind::Edit, .mid = mid, .actor = actor.uid, .content = text});
}

void Messenger::deleteForSelf(const Actor& actor, Target target, const QList<Id>& mids) {
    const Link& link = _state.link(actor.uid, target);
    Thread& thread = *link.thread;
    // All mids are checked before the first is changed, so a list with one unknown mid has no
    // effect. `all_of` holds for an empty list, hence the separate test.
    require(!mids.isEmpty() && std::ranges::all_of(mids, [&](Id mid) { return thread.messages.contains(mid); }),
            "消息不存在");
    for (const Id mid : mids) {
        thread.messages.at(mid).deletedFor.insert(actor.uid);
        thread.operations.push_back({.kind = OperationKind::DeleteForSelf, .mid = mid, .actor = actor.uid});
    }
    _state.touch(actor.uid);
    _connections.push(
        actor.uid, Command::MessageOperation,
        {{"oper", int(OperationKind::DeleteForSelf)}, {"chatlinkid", link.id}, {"mids", wire::idList(mids)}},
        actor.session);
}

void Messenger::clear(const Actor& actor, Target target) {
    Link& link = _state.link(actor.uid, target);
    // Moves a mark on this link and erases nothing, as the thread is shared with the other
    // participants.
    link.clearedUpTo = link.thread->lastMid();
    link.unread = 0;
    _state.touch(actor.uid);
    const QJsonObject record{{"biztype", kMessageRecords},
                             {"syntype", kConversationCleared},
                             {"bizdata", QJsonObject{{"chatlinkid", link.id}}}};
    _connections.push(actor.uid, Command::DeviceSync, {{"syndata", QJsonArray{record}}}, actor.session);
}

void Messenger::markRead(Link& link) {
    link.readUpTo = link.thread->lastMid();
    // Takes the old count and resets it in one step. With nothing unread the read mark has still
    // moved, but no receipt goes out, so reading twice tells the peer once.
    if (std::exchange(link.unread, 0) == 0) {
        return;
    }
    _state.touch(link.owner);
    if (!link.target.isGroup) {
        // The receipt names the peer's own link, because each side knows the conversation by a
        // different id.
        const Link& peer = _state.link(link.target.id, toUser(link.owner));
        _connections.push(peer.owner, Command::MessageOperation, {{"oper", kReadReceipt}, {"chatlinkid", peer.id}});
    }
}

Link& Messenger::activate(Id uid, Target target) {
    Link& link = _state.link(uid, target);
    // A conversation that is already listed keeps its time and so is not moved by this call.
    if (!link.listed) {
        link.listed = true;
        link.activeAt = _state.now();
        _state.touch(uid);
    }
    return link;
}

Message& Messenger::shownMessage(const Link& link, Id mid) {
    const auto found = link.thread->messages.find(mid);
    require(found != link.thread->messages.end() && link.shows(found->second), "消息不存在");
    return found->second;
}

void Messenger::_checkFrequency(Member& member, const Group& group) {
    const qint64 now = _state.now();
    if (group.messageIntervalMs > 0 && member.lastSentAt) {
        // With an interval of 5000 ms, a last message at 10000 and now at 12500, 2500 ms remain.
        // Adding 999 before the division rounds up, so the tip says 3 seconds.
        const qint64 remaining = *member.lastSentAt + group.messageIntervalMs - now;
        requireElse(remaining <= 0, kSendTip, QString("发言过快，请 %1 秒后再试").arg((remaining + 999) / 1000));
    }
    // A refused attempt throws before this point and so does not prolong the wait.
    if (group.messageIntervalMs > 0) {
        member.lastSentAt = now;
    }
}

void Messenger::_push(const Link& link, const Message& message) {
    // Spares building the packet for someone offline, who can still find the stored message in the
    // history.
    if (_connections.isOnline(link.owner)) {
        _connections.push(link.owner, link.target.isGroup ? Command::GroupMessage : Command::PeerMessage,
                          wire::message(_state, link, message));
    }
}

void Messenger::_announce(const Actor& actor, Target target, const Operation& operation) {
    // Logged once in the shared thread, where `historyPage` finds it for those who miss the push.
    // The packets are built per link, since each carries its owner's link id.
    _state.thread(actor.uid, target).operations.push_back(operation);
    for (const Link* link : _state.linksOf(actor.uid, target)) {
        QJsonObject body{
            {"oper", int(operation.kind)}, {"chatlinkid", link->id}, {"mid", operation.mid}, {"uid", actor.uid}};
        if (target.isGroup) {
            body["g"] = target.id;
        }
        if (operation.kind == OperationKind::Edit) {
            body["c"] = operation.content;
        }
        _state.touch(link->owner);
        _connections.push(link->owner, target.isGroup ? Command::GroupSync : Command::MessageOperation, body,
                          actor.session);
    }
}

} // namespace standin::chat
