/*
 * Reads a request's parameters, uploads and session for an endpoint, and turns what is absent or
 * malformed into a thrown `Refusal` that already carries the reply. The strict readers sit on the
 * lenient ones: `text` checks `has` and then takes `textOr`, while `number` and `ids` both parse
 * through `numberFrom`.
 */
#include "standin/call.h"

#include "standin/http/listener.h"

#include <algorithm>

namespace standin {
namespace {

qint64 numberFrom(const QString& text, const QString& name) {
    bool isNumber = false;
    const qint64 number = text.toLongLong(&isNumber);
    require(isNumber, "参数格式不正确：" + name);
    return number;
}

} // namespace

void require(bool condition, const QString& message) {
    if (!condition) {
        throw Refusal(message);
    }
}

Enterprise& Call::enterprise() const {
    return *_world.findEnterprise(_request.listener->enterpriseId());
}

// The account is looked up as well, so a session whose account is gone, or whose account belongs
// to another enterprise, counts as no session at all.
const Session* Call::findSession() const {
    const Session* session = _world.findSession(_request.cookie(kSessionCookie));
    const Account* account = session ? _world.findAccount(session->accountId) : nullptr;
    return account && account->enterpriseId == enterprise().id ? session : nullptr;
}

const Session& Call::session() const {
    const Session* session = findSession();
    if (!session) {
        throw Refusal(Reply::notSignedIn());
    }
    return *session;
}

QString Call::text(const QString& name) const {
    require(has(name), "缺少参数：" + name);
    return textOr(name);
}

QString Call::textOr(const QString& name, const QString& fallback) const {
    const QString value = _request.parameter(name).value_or(QString());
    return value.isEmpty() ? fallback : value;
}

qint64 Call::number(const QString& name) const {
    return numberFrom(text(name), name);
}

// The fallback covers only a missing or empty parameter. Text such as "abc" is still parsed, and
// refuses the request.
qint64 Call::numberOr(const QString& name, qint64 fallback) const {
    return has(name) ? number(name) : fallback;
}

QList<Id> Call::ids(const QString& name) const {
    QList<Id> ids;
    // "3,,5," gives 3 and 5, but "3,x" refuses the whole list.
    for (const QString& item : textOr(name).split(u',', Qt::SkipEmptyParts)) {
        ids.append(numberFrom(item, name));
    }
    return ids;
}

const Upload& Call::file(const QString& field) const {
    const auto found = std::ranges::find(_request.files, field, &Upload::field);
    require(found != _request.files.end(), "缺少文件：" + field);
    return *found;
}

} // namespace standin
