#pragma once

#include "standin/http/reply.h"
#include "standin/http/request.h"

#include <QList>

#include <chrono>
#include <functional>
#include <limits>
#include <optional>

namespace standin {

class Connection;
class World;

/// What the server does differently for the next request to one path:
///
///     server.script("/chat/list").reply(Reply::rateLimited(3)).times(2);
///     Script& slow = server.script("/chat/list").hold();
///     waitUntil([&] { return slow.waiting() == 1; });
///     slow.release();
///
/// Scripts of one path are used up in the order in which they were made. Without `reply`, the real endpoint
/// answers. The opening handshake of a WebSocket can be scripted like any request. Delays run on the world's timers.
class Script {
public:
    /// A path of "*" stands for every path.
    explicit Script(QString path) : _path(std::move(path)) {}
    Script(const Script&) = delete;
    Script& operator=(const Script&) = delete;

    Script& on(const Listener& listener);
    Script& when(std::function<bool(const Request&)> condition);
    /// Lets so many matching requests pass first.
    Script& after(int count);
    Script& times(int count);
    Script& always() { return times(std::numeric_limits<int>::max()); }

    /// Answers in place of the endpoint, which does not run.
    Script& reply(Reply reply);
    Script& reply(std::function<Reply(const Request&)> answer);
    /// Lets the endpoint run and changes its envelope.
    Script& edit(std::function<void(QJsonObject& envelope)> change);

    /// The endpoint runs at once and its reply waits, so that it can be stale when it arrives.
    Script& hold() { return _interrupt(Point::BeforeHead, Action::Hold); }
    /// The endpoint does not run until the release.
    Script& holdRequest() { return _interrupt(Point::BeforeEndpoint, Action::Hold); }
    Script& holdBody(qint64 afterBytes) { return _interrupt(Point::InBody, Action::Hold, afterBytes); }
    Script& delay(std::chrono::milliseconds duration);
    Script& delayBody(qint64 afterBytes, std::chrono::milliseconds duration);
    /// Drops the connection before the endpoint runs. Qt's client repeats a request whose connection closed
    /// without a byte of reply, so a lasting failure needs `always`.
    Script& cut() { return _interrupt(Point::BeforeEndpoint, Action::Cut); }
    /// The endpoint runs and its reply is lost.
    Script& cutReply() { return _interrupt(Point::BeforeHead, Action::Cut); }
    Script& cutBody(qint64 afterBytes) { return _interrupt(Point::InBody, Action::Cut, afterBytes); }

    /// How many requests the script has taken, and how many of them are held now.
    [[nodiscard]] int hits() const { return _hits; }
    [[nodiscard]] qsizetype waiting() const { return _held.size(); }
    /// The requests that the script keeps back now, held or delayed.
    [[nodiscard]] qsizetype keptBack() const { return _held.size() + _delayed; }
    /// Lets one held request go on; 0 is the oldest.
    void releaseOne(qsizetype index = 0);
    /// Lets every held request go on, and ends the script.
    void release();
    /// Takes no further request.
    void cancel() { _remaining = 0; }

private:
    friend class Server;

    enum class Point { Nowhere, BeforeEndpoint, BeforeHead, InBody };
    enum class Action { Hold, Delay, Cut };

    Script& _interrupt(Point point, Action action, qint64 offset = 0);
    [[nodiscard]] bool _takes(const Request& request);
    [[nodiscard]] Reply _replyTo(const Request& request, const std::function<Reply()>& endpoint) const;
    /// Calls `next` at once, later or never, as the script says for that point.
    void _pass(Point point, Connection& connection, std::function<void()> next);

    QString _path;
    const World* _world = nullptr;
    const Listener* _listener = nullptr;
    std::function<bool(const Request&)> _condition;
    int _toSkip = 0;
    int _remaining = 1;
    int _hits = 0;

    std::function<Reply(const Request&)> _answer;
    std::function<void(QJsonObject&)> _change;
    Point _point = Point::Nowhere;
    Action _action = Action::Hold;
    qint64 _offset = 0;
    std::chrono::milliseconds _delay{};
    QList<std::function<void()>> _held;
    qsizetype _delayed = 0;
};

} // namespace standin
