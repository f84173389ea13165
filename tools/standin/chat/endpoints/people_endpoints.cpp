/*
 * Answers requests about people: contact details, search, online state and invisibility. The
 * handlers work on the shared chat state on behalf of the calling user. The setters write the
 * caller's own invisibleTo set, which onlineStatus reads from the other side when somebody asks
 * about that user.
 */
#include "standin/chat/endpoints/endpoints.h"
#include "standin/chat/state/wire.h"

namespace standin::chat {
namespace {

Id namedPerson(ChatState& state, const Call& call, const QString& field) {
    return state.requirePerson(call.number(field)).id;
}

QJsonValue profile(Services& chat, const Call& call) {
    return wire::contact(chat.state, call.userId(), namedPerson(chat.state, call, "uid"));
}

QJsonValue onlineStatus(Services& chat, const Call& call) {
    const Id uid = namedPerson(chat.state, call, "uid");
    const Mailbox& box = chat.state.mailbox(uid);
    // The mailbox belongs to the person asked about, so this tests whether they hide from the
    // caller, not the reverse.
    const bool hidden = box.invisibleTo.contains(call.userId());
    // A hidden person looks just like an offline one, and the last login time is withheld too,
    // since it would give them away.
    QJsonObject status{{"known", true}, {"online", !hidden && chat.connections.isOnline(uid)}};
    if (!hidden && box.lastSeenAt > 0) {
        status["lastLoginTime"] = wire::dateTime(box.lastSeenAt);
    }
    return status;
}

QJsonValue peerNotice(Services& chat, const Call& call) {
    return QJsonObject{{"notice", chat.state.mailbox(namedPerson(chat.state, call, "touid")).peerNotice}};
}

// Reads the caller's own set, the opposite direction to onlineStatus. The uid is not looked up, so
// one that is not in the set simply answers false.
QJsonValue invisibility(Services& chat, const Call& call) {
    return QJsonObject{{"invisible", chat.state.mailbox(call.userId()).invisibleTo.contains(call.number("uid"))}};
}

// Both setter paths share this body and differ only in the request field that holds the switch.
// The field is captured by value because the handler outlives this call.
Handler invisibilitySetter(QString field) {
    return [field](Services& chat, const Call& call) {
        QSet<Id>& hiddenFrom = chat.state.mailbox(call.userId()).invisibleTo;
        const Id uid = namedPerson(chat.state, call, "uid");
        if (isOn(call, field)) {
            hiddenFrom.insert(uid);
        } else {
            hiddenFrom.remove(uid);
        }
        return QJsonValue();
    };
}

// The first field present decides alone: with both uid and nick given, nick is ignored. A request
// with none of the three matches nobody.
bool isWanted(const Account& person, const Call& call) {
    if (call.has("uid")) {
        return person.uid() == call.textOr("uid");
    }
    if (call.has("loginname")) {
        return person.loginName == call.textOr("loginname") || person.phone == call.textOr("loginname");
    }
    return call.has("nick") && person.nick.contains(call.textOr("nick"), Qt::CaseInsensitive);
}

QJsonValue search(Services& chat, const Call& call) {
    QList<Id> found;
    for (const auto& [uid, person] : chat.state.world().accounts()) {
        if (person.enterpriseId == call.enterprise().id && isWanted(person, call)) {
            found.append(uid);
        }
    }
    return wire::page(found, pageNumber(call), pageSize(call, 20),
                      [&](Id uid) { return wire::contact(chat.state, call.userId(), uid); });
}

} // namespace

Endpoints peopleEndpoints() {
    return {
        {Verb::Get, "/user/info.tio_x", profile},
        {Verb::Get, "/user/search.tio_x", search},
        {Verb::Get, "/friend/isOnline", onlineStatus},
        {Verb::Get, "/chat/peerChatNotice.tio_x", peerNotice},
        {Verb::Get, "/friend/invisibleStatus.tio_x", invisibility},
        {Verb::Get, "/friend/onlineInvisibleInfo.tio_x", invisibility},
        {Verb::Post, "/friend/setInvisibleTo.tio_x", invisibilitySetter("invisible")},
        {Verb::Post, "/friend/onlineInvisible.tio_x", invisibilitySetter("isOpen")},
    };
}

} // namespace standin::chat
