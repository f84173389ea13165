/*
 * Sends one message to many targets at once, keeps a record of it in the sender's mailbox, and
 * copies existing messages to other conversations. A broadcast is posted within the request
 * itself, whereas forwarding submits a job that later requests look up by "jobid" to follow, pause
 * or resume. Both take their targets from `namedTargets`, each with its own limit.
 */
#include "standin/chat/endpoints/endpoints.h"
#include "standin/chat/state/wire.h"

namespace standin::chat {
namespace {

constexpr qsizetype kLargestBatch = 100;
constexpr qsizetype kMostForwardTargets = 1000;

// People come first, then groups, and the limit applies to both together: 60 users and 41 groups
// make 101, which a limit of 100 refuses. An id given twice counts twice.
QList<Target> namedTargets(const Call& call, qsizetype limit) {
    QList<Target> targets;
    for (const Id uid : call.ids("uids")) {
        targets.append(toUser(uid));
    }
    for (const Id groupId : call.ids("groupids")) {
        targets.append(toGroup(groupId));
    }
    require(!targets.isEmpty(), "请选择发送对象");
    require(targets.size() <= limit, QString("单次最多提交%1个对象").arg(limit));
    return targets;
}

QJsonValue broadcast(Services& chat, const Call& call) {
    QList<Target> targets = namedTargets(call, kLargestBatch);
    const ContentType type = choice(call, "contenttype", {ContentType::Text, ContentType::Voice, ContentType::Image});
    // Text is taken from "msg"; voice and pictures need an upload in "file", which is stored
    // before the targets are filtered.
    const Draft draft = type == ContentType::Text ? Draft{.content = call.textOr("msg")}
                                                  : chat.media.draft(type, storeUpload(chat, call, "file"));
    require(!draft.content.isEmpty(), "消息内容不能为空");
    // Targets the caller may not write to are dropped without a word, and the request fails only
    // when none remain. The record below therefore lists just the targets that were posted to.
    targets.removeIf([&](Target target) { return !chat.messenger.maySend(call.userId(), target); });
    require(!targets.isEmpty(), "所选对象均无法接收消息");
    // `std::as_const` keeps the loop from detaching the Qt list, which would copy it if it were
    // shared.
    for (const Target target : std::as_const(targets)) {
        chat.messenger.post(call.userId(), target, draft);
    }
    chat.state.mailbox(call.userId())
        .broadcasts.push_back({.id = chat.state.nextId(),
                               .type = type,
                               .content = draft.content,
                               .targets = targets,
                               .time = chat.state.now()});
    return {};
}

QJsonObject record(ChatState& state, Id sender, const Broadcast& broadcast) {
    QJsonObject entry{{"id", broadcast.id},
                      {"contenttype", int(broadcast.type)},
                      {"createtime", wire::dateTime(broadcast.time)},
                      {broadcast.type == ContentType::Text ? QString("msg") : QString("file"), broadcast.content},
                      {"num", broadcast.targets.size()}};
    // Ids and names are gathered in the same pass, so the third name belongs to the third id.
    // People and groups go under separate keys, while "num" counts both.
    const auto describe = [&](bool groups, const QString& idKey, const QString& nameKey) {
        QList<Id> ids;
        QStringList names;
        for (const Target target : broadcast.targets) {
            if (target.isGroup == groups) {
                ids.append(target.id);
                names.append(state.nameFor(sender, target));
            }
        }
        entry[idKey] = wire::idList(ids);
        entry[nameKey] = names.join(u',');
    };
    describe(false, "uids", "nicks");
    describe(true, "groupids", "groups");
    return entry;
}

QJsonValue history(Services& chat, const Call& call) {
    const std::vector<Broadcast>& sent = chat.state.mailbox(call.userId()).broadcasts;
    // Records are appended as they are sent, so walking the vector backwards puts the latest on
    // page 1.
    QJsonObject page =
        wire::page(QList<Broadcast>(sent.rbegin(), sent.rend()), pageNumber(call), pageSize(call, 20),
                   [&](const Broadcast& broadcast) { return record(chat.state, call.userId(), broadcast); });
    // The shared pager names its entries "list"; this answer carries them as "groupMsgs" instead,
    // and `take` removes the old key.
    page.insert("groupMsgs", page.take("list"));
    return page;
}

QJsonValue deleteHistory(Services& chat, const Call& call) {
    const QList<Id> ids = call.ids("ids");
    require(!ids.isEmpty(), "请选择要删除的记录");
    // Only the caller's own mailbox is searched, and ids that match no record there are passed
    // over without an error.
    std::erase_if(chat.state.mailbox(call.userId()).broadcasts,
                  [&](const Broadcast& broadcast) { return ids.contains(broadcast.id); });
    return {};
}

QJsonValue forward(Services& chat, const Call& call) {
    const Link& source = namedLink(chat.state, call);
    QList<Draft> copies;
    for (const Id mid : call.ids("mids")) {
        const Message& message = Messenger::shownMessage(source, mid);
        // One recalled or system message refuses the whole request. Nothing has been submitted at
        // this point, so no part of the selection is forwarded.
        require(!message.recalled && !message.system, "该消息不能转发");
        Draft copy{.type = message.type, .content = message.content};
        // Mentions and quotes belong to the conversation they were made in.
        copy.extra.insert("issticker", message.extra.value("issticker"));
        copies.append(copy);
    }
    require(!copies.isEmpty(), "请选择要转发的消息");
    // The targets are read as an argument of `submit`, so a missing or oversized selection refuses
    // the request before a job exists.
    return chat.forwards.progress(chat.forwards.submit(call.userId(), copies, namedTargets(call, kMostForwardTargets)));
}

QJsonValue forwardStatus(Services& chat, const Call& call) {
    ForwardJob& job = chat.forwards.job(call.userId(), call.number("jobid"));
    // Asking for the status also calls `advance`, and the answer shows the job as it stands after
    // that call.
    chat.forwards.advance(job);
    return chat.forwards.progress(job);
}

Handler forwardPauser(bool paused) {
    // The flag is captured by value because the handler outlives this call. Pausing a job that is
    // already paused changes nothing.
    return [paused](Services& chat, const Call& call) {
        ForwardJob& job = chat.forwards.job(call.userId(), call.number("jobid"));
        job.paused = paused;
        return chat.forwards.progress(job);
    };
}

} // namespace

Endpoints broadcastEndpoints() {
    return {
        {Verb::Post, "/chat/sendGroupMsg.tio_x", broadcast},
        {Verb::Get, "/chat/msgGroupList.tio_x", history},
        {Verb::Get, "/chat/delGroupMsg.tio_x", deleteHistory},
        {Verb::Post, "/chat/msgForward.tio_x", forward},
        {Verb::Get, "/chat/msgForwardStatus.tio_x", forwardStatus},
        {Verb::Post, "/chat/msgForwardPause.tio_x", forwardPauser(true)},
        {Verb::Post, "/chat/msgForwardResume.tio_x", forwardPauser(false)},
    };
}

} // namespace standin::chat
