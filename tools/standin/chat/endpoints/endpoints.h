#pragma once

#include "standin/call.h"
#include "standin/chat/services.h"
#include "standin/router.h"

#include <QJsonValue>
#include <QList>

#include <functional>
#include <initializer_list>

namespace standin::chat {

enum class Verb { Get, Post };

/// Answers the envelope's data, or throws a `Refusal`.
using Handler = std::function<QJsonValue(Services&, const Call&)>;

struct Route {
    Verb verb;
    QString path;
    Handler handler;
};

using Endpoints = QList<Route>;

Endpoints broadcastEndpoints();
Endpoints conversationEndpoints();
Endpoints favoriteEndpoints();
Endpoints friendEndpoints();
Endpoints groupImportEndpoints();
Endpoints groupJoinEndpoints();
Endpoints groupMemberEndpoints();
Endpoints groupSettingsEndpoints();
Endpoints labelEndpoints();
Endpoints mediaEndpoints();
Endpoints messageEndpoints();
Endpoints peopleEndpoints();
Endpoints reportEndpoints();
Endpoints sessionEndpoints();

/// Serves all of the above to signed-in callers.
void addEndpoints(Router& router, Services& chat);
/// Each route under its path, and under its path with ".tio_x".
Endpoints withSuffixedTwins(const Endpoints& routes);

Actor actorOf(const Call& call);
/// A switch is on at 1, whether 0 or 2 turns it off.
bool isOn(const Call& call, const QString& field);
qint64 pageNumber(const Call& call);
qint64 pageSize(const Call& call, qint64 usual);

/// The parameter's value, which must be one of those allowed.
template <typename Enum>
Enum choice(const Call& call, const QString& field, std::initializer_list<Enum> allowed) {
    for (const Enum value : allowed) {
        if (call.number(field) == qint64(value)) {
            return value;
        }
    }
    throw Refusal("参数取值不正确：" + field);
}

/// The caller's conversation in "chatlinkid".
Link& namedLink(ChatState& state, const Call& call);
/// The caller's group in "groupid", or else the person in "touid".
Target namedTarget(ChatState& state, const Call& call);
Group& joinedGroup(ChatState& state, const Call& call);
Group& managedGroup(ChatState& state, const Call& call);
/// The owner has a say over everybody else, a manager over plain members.
void requireOutranks(const Group& group, Id actor, Id other);
const Asset& storeUpload(Services& chat, const Call& call, const QString& field);

} // namespace standin::chat
