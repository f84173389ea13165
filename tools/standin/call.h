#pragma once

#include "standin/http/reply.h"
#include "standin/http/request.h"
#include "standin/world.h"

#include <stdexcept>

namespace standin {

/// Thrown anywhere below an endpoint to answer with a failure.
class Refusal : public std::runtime_error {
public:
    explicit Refusal(const QString& message) : Refusal(Reply::fail(message)) {}
    explicit Refusal(Reply reply) : std::runtime_error(reply.body.bytes().toStdString()), _reply(std::move(reply)) {}

    [[nodiscard]] const Reply& reply() const { return _reply; }

private:
    Reply _reply;
};

/// Refuses the request with that message unless the condition holds.
void require(bool condition, const QString& message);

/// A request as an endpoint reads it. Whatever is asked for and missing or malformed refuses the request.
class Call {
public:
    Call(const Request& request, World& world) : _request(request), _world(world) {}

    [[nodiscard]] const Request& request() const { return _request; }
    /// The enterprise of the listener that was called.
    [[nodiscard]] Enterprise& enterprise() const;

    /// Null unless the cookie names a session of this enterprise.
    [[nodiscard]] const Session* findSession() const;
    /// These answer with status 401 when nobody is signed in.
    [[nodiscard]] const Session& session() const;
    [[nodiscard]] Account& user() const { return _world.account(userId()); }
    [[nodiscard]] Id userId() const { return session().accountId; }

    /// Parameters come from the form, or else from the query. An empty one counts as missing.
    [[nodiscard]] bool has(const QString& name) const { return !textOr(name).isEmpty(); }
    [[nodiscard]] QString text(const QString& name) const;
    [[nodiscard]] QString textOr(const QString& name, const QString& fallback = {}) const;
    [[nodiscard]] qint64 number(const QString& name) const;
    [[nodiscard]] qint64 numberOr(const QString& name, qint64 fallback = 0) const;
    /// Numbers separated by commas; none when the parameter is missing.
    [[nodiscard]] QList<Id> ids(const QString& name) const;
    [[nodiscard]] const Upload& file(const QString& field) const;

private:
    const Request& _request;
    World& _world;
};

} // namespace standin
