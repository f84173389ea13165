/*
 * Decides which requests a script takes and what becomes of them. The chained setters only store
 * settings; the server then asks `_takes`, builds the reply with `_replyTo` and leads the exchange
 * through `_pass`, which may run, park, postpone or drop the continuation.
 */
#include "standin/script.h"

#include "standin/http/connection.h"
#include "standin/world.h"

#include <stdexcept>

namespace standin {

Script& Script::on(const Listener& listener) {
    _listener = &listener;
    return *this;
}

Script& Script::when(std::function<bool(const Request&)> condition) {
    _condition = std::move(condition);
    return *this;
}

Script& Script::after(int count) {
    _toSkip = count;
    return *this;
}

Script& Script::times(int count) {
    _remaining = count;
    return *this;
}

Script& Script::reply(Reply reply) {
    return this->reply([reply = std::move(reply)](const Request&) { return reply; });
}

Script& Script::reply(std::function<Reply(const Request&)> answer) {
    _answer = std::move(answer);
    return *this;
}

Script& Script::edit(std::function<void(QJsonObject&)> change) {
    _change = std::move(change);
    return *this;
}

Script& Script::delay(std::chrono::milliseconds duration) {
    _delay = duration;
    return _interrupt(Point::BeforeHead, Action::Delay);
}

Script& Script::delayBody(qint64 afterBytes, std::chrono::milliseconds duration) {
    _delay = duration;
    return _interrupt(Point::InBody, Action::Delay, afterBytes);
}

void Script::releaseOne(qsizetype index) {
    if (index < 0 || index >= _held.size()) {
        throw std::out_of_range("No such request to " + _path.toStdString() + " is held");
    }
    // Taken out before it is called, so that the continuation sees a list without itself.
    _held.takeAt(index)();
}

void Script::release() {
    // Cancelled first, so that no request arriving meanwhile is taken.
    cancel();
    while (!_held.isEmpty()) {
        releaseOne();
    }
}

// A script has one interruption: a later call replaces the earlier one, so `hold()` followed by
// `delay(...)` only delays.
Script& Script::_interrupt(Point point, Action action, qint64 offset) {
    _point = point;
    _action = action;
    _offset = offset;
    return *this;
}

bool Script::_takes(const Request& request) {
    const bool matches = _remaining > 0 && (_path == "*" || request.isFor(_path)) &&
                         (!_listener || _listener == request.listener) && (!_condition || _condition(request));
    // `_toSkip` falls only for matching requests. With `after(2)` it reads 2, 1, 0: two requests
    // pass, and the third is taken.
    if (!matches || _toSkip-- > 0) {
        return false;
    }
    --_remaining;
    ++_hits;
    return true;
}

Reply Script::_replyTo(const Request& request, const std::function<Reply()>& endpoint) const {
    Reply reply = _answer ? _answer(request) : endpoint();
    // The change applies to a scripted answer as well as to the endpoint's.
    if (_change) {
        QJsonObject envelope = reply.envelope();
        _change(envelope);
        reply.body = compactJson(envelope);
    }
    return reply;
}

void Script::_pass(Point point, Connection& connection, std::function<void()> next) {
    if (point != _point) {
        next();
        return;
    }
    switch (_action) {
    case Action::Hold:
        _held.append(std::move(next));
        break;
    case Action::Delay:
        ++_delayed;
        _world->later(_delay, connection, [this, next = std::move(next)] {
            --_delayed;
            next();
        });
        break;
    case Action::Cut:
        // `next` is never called, so the later stages do not happen.
        connection.cut();
        break;
    }
}

} // namespace standin
