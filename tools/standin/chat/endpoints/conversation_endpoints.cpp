/*
 * Lists a user's conversations and changes how they are kept: read, muted, pinned or removed.
 * Per-user settings live on the caller's `Link`, which handlers reach either by its id through
 * `namedLink` or by the other party through `namedTarget`. Handlers that write to the link
 * directly call `touch` for the user afterwards.
 */
#include "standin/chat/endpoints/endpoints.h"
#include "standin/chat/state/wire.h"

#include <algorithm>
#include <ranges>

namespace standin::chat {
namespace {

// The values are the numbers a client sends in "oper", so changing one changes what requests mean.
enum class ListOperation { RemoveWithHistory = 1, Remove = 11, Pin = 21, Unpin = 22 };

QJsonArray conversations(ChatState& state, const QList<const Link*>& links) {
    return wire::array(links, [&](const Link* link) { return wire::conversation(state, *link); });
}

QJsonValue fullList(Services& chat, const Call& call) {
    return conversations(chat.state, chat.state.conversationList(call.userId()));
}

QJsonValue indexPage(Services& chat, const Call& call) {
    const QList<const Link*> links = chat.state.conversationList(call.userId());
    const QString version = chat.state.indexVersion(call.userId());
    // Out-of-range paging is corrected, not refused: an offset of -5 becomes 0, a limit of 0
    // becomes 1 and one of 500 becomes 200.
    const qint64 offset = std::max<qint64>(call.numberOr("offset"), 0);
    const qint64 limit = std::clamp<qint64>(call.numberOr("limit", 50), 1, 200);
    // A client that sends the current version gets no items, yet the totals and paging fields are
    // still filled in. Without a version the items are sent.
    const bool unchanged = call.textOr("version") == version;
    int unread = 0;
    for (const Link* link : links) {
        // Muted conversations don't count: 3 unread in one chat and 5 in a muted one give a total
        // of 3.
        unread += link->muted ? 0 : link->unread;
    }
    // An offset past the end gives an empty page. With 120 conversations, offset 100 and limit 50,
    // the page holds 20 and "hasMore" is false, since 150 is not below 120.
    return QJsonObject{{"items", unchanged ? QJsonArray() : conversations(chat.state, links.mid(offset, limit))},
                       {"version", version},
                       {"total", links.size()},
                       {"offset", offset},
                       {"limit", limit},
                       {"unchanged", unchanged},
                       {"hasMore", offset + limit < links.size()},
                       {"unreadTotal", unread}};
}

QJsonValue directory(Services& chat, const Call& call) {
    const auto describe = [&](const Group* group) { return wire::group(*group, call.userId()); };
    return QJsonObject{{"fd", wire::contacts(chat.state, call.userId(), chat.state.friendsOf(call.userId()))},
                       {"group", wire::array(chat.state.groupsOf(call.userId()), describe)}};
}

QJsonValue activate(Services& chat, const Call& call) {
    const Link& link = chat.messenger.activate(call.userId(), namedTarget(chat.state, call));
    return QJsonObject{{"chat", wire::conversation(chat.state, link)}};
}

QJsonValue acknowledgeRead(Services& chat, const Call& call) {
    chat.messenger.markRead(namedLink(chat.state, call));
    return {};
}

QJsonValue setDoNotDisturb(Services& chat, const Call& call) {
    chat.state.link(call.userId(), namedTarget(chat.state, call)).muted = isOn(call, "freeflag");
    chat.state.touch(call.userId());
    return {};
}

QJsonValue changeList(Services& chat, const Call& call) {
    Link& link = namedLink(chat.state, call);
    const auto operation =
        choice(call, "oper",
               {ListOperation::RemoveWithHistory, ListOperation::Remove, ListOperation::Pin, ListOperation::Unpin});
    // Operation 1 clears the messages and then falls into the same removal as operation 11, which
    // leaves the messages alone.
    if (operation == ListOperation::RemoveWithHistory) {
        chat.messenger.clear(actorOf(call), link.target);
    }
    if (operation == ListOperation::RemoveWithHistory || operation == ListOperation::Remove) {
        link.listed = false;
        link.unread = 0;
    }
    // Assigned for each operation, so removing a conversation also unpins it. Otherwise it would
    // still be pinned when it is listed again.
    link.pinned = operation == ListOperation::Pin;
    chat.state.touch(call.userId());
    return {};
}

QJsonValue report(Services& chat, const Call& call) {
    require(!call.textOr("reason").isEmpty(), "请填写举报原因");
    // The whole record is built before it is appended, so a bad target or "mid" refuses the
    // request without leaving a report behind. A "mid" of 0 means that none was given.
    chat.state.reports.append({.reporter = call.userId(),
                               .target = namedTarget(chat.state, call),
                               .mid = call.numberOr("mid"),
                               .reason = call.textOr("reason"),
                               .images = call.textOr("imgs").split(u',', Qt::SkipEmptyParts)});
    return {};
}

} // namespace

Endpoints conversationEndpoints() {
    return {
        {Verb::Get, "/chat/list", fullList},           {Verb::Get, "/recovery/conversations", indexPage},
        {Verb::Get, "/chat/mailList", directory},      {Verb::Get, "/chat/actChat", activate},
        {Verb::Get, "/chat/readAck", acknowledgeRead}, {Verb::Post, "/chat/msgfreeflag.tio_x", setDoNotDisturb},
        {Verb::Post, "/chat/oper.tio_x", changeList},  {Verb::Post, "/sys/report.tio_x", report},
    };
}

} // namespace standin::chat
