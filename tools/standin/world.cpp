#include "standin/world.h"

#include "standin/call.h"
#include "standin/http/keys.h"

#include <algorithm>

namespace standin {
namespace {

void fillIn(QString& field, const QString& value) {
    if (field.isEmpty()) {
        field = value;
    }
}

} // namespace

Enterprise& World::addEnterprise(Enterprise enterprise) {
    return _enterprises.emplace_back(std::move(enterprise));
}

Enterprise* World::findEnterprise(const QString& id) {
    const auto found = std::ranges::find(_enterprises, id, &Enterprise::id);
    return found == _enterprises.end() ? nullptr : &*found;
}

Account& World::addAccount(Account account) {
    while (account.id == 0 || _accounts.contains(account.id)) {
        account.id = ++_lastAccountId;
    }
    fillIn(account.loginName, "user" + account.uid());
    fillIn(account.nick, account.loginName);
    fillIn(account.password, "pw" + randomHex(8));
    fillIn(account.enterpriseId, enterprise().id);
    return _accounts.emplace(account.id, account).first->second;
}

Account* World::findAccount(Id id) {
    const auto found = _accounts.find(id);
    return found == _accounts.end() ? nullptr : &found->second;
}

Account* World::findAccount(const QString& enterpriseId, const QString& name) {
    for (auto& [id, account] : _accounts) {
        if (account.enterpriseId == enterpriseId && !name.isEmpty() &&
            (account.loginName == name || account.phone == name)) {
            return &account;
        }
    }
    return nullptr;
}

Account& World::account(Id id) {
    Account* found = findAccount(id);
    require(found, "用户不存在");
    return *found;
}

Session World::signIn(Id accountId, const QString& deviceId) {
    Session session{randomHex(32), account(accountId).id, deviceId};
    _sessions.emplace(session.token, session);
    return session;
}

const Session* World::findSession(const QString& token) const {
    const auto found = _sessions.find(token);
    return found == _sessions.end() ? nullptr : &found->second;
}

QList<Session> World::sessionsOf(Id accountId) const {
    QList<Session> sessions;
    for (const auto& [token, session] : _sessions) {
        if (session.accountId == accountId) {
            sessions.append(session);
        }
    }
    return sessions;
}

void World::endSession(const QString& token) {
    if (const auto node = _sessions.extract(token)) {
        emit sessionEnded(node.mapped());
    }
}

void World::endSessionsOf(Id accountId) {
    for (const Session& session : sessionsOf(accountId)) {
        endSession(session.token);
    }
}

} // namespace standin
