#pragma once

#include "base/clock.h"
#include "base/task.h"
#include "core/network/http_message.h"

#include <QByteArray>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

class QNetworkAccessManager;
class QObject;
class QNetworkReply;
class QNetworkRequest;

namespace quorvia {

/// One request on the wire, with the redirects that follow it, under one set of time limits.
class HttpExchange : public std::enable_shared_from_this<HttpExchange> {
public:
    HttpExchange(std::shared_ptr<QNetworkAccessManager> manager, Clock& clock, const HttpTimeouts& timeouts);
    ~HttpExchange();

    /// Sends the request in place of the one before and ends when its head has arrived.
    Task<HttpHead> send(QNetworkRequest wire, HttpRequest request);
    /// The head that arrived last is the answer, so the limit on it ends.
    void acceptHead();

    Task<std::optional<QByteArray>> readChunk();
    Task<QByteArray> readAll();

private:
    void _post(QNetworkRequest wire, const HttpRequest& request);
    void _watchReply();
    void _finish();
    void _limit(Timer& timer, std::optional<Duration> limit);
    void _fail(std::exception_ptr failure);
    void _abandon();
    void _dropReply();
    Task<> _nextChange();

    std::shared_ptr<QNetworkAccessManager> _manager;
    std::unique_ptr<QNetworkReply> _reply;
    /// The context of the connections to the reply's signals.
    std::unique_ptr<QObject> _receiver;
    std::optional<Duration> _gap;
    std::optional<Duration> _connect;
    Timer _headTimer;
    Timer _totalTimer;
    Timer _gapTimer;
    Timer _connectTimer;
    bool _certificateRejected = false;
    /// Body bytes handed to the reader since the last head.
    qint64 _received = 0;
    std::exception_ptr _failure;
    Completer<> _change;
    /// Last, so that it goes first: a stop must not reach the rest once it is gone.
    std::optional<std::stop_callback<std::function<void()>>> _onStop;
};

} // namespace quorvia
