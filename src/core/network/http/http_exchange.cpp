#include "core/network/http/http_exchange.h"

#include "base/text.h"
#include "core/network/http/request_body.h"
#include "core/network/network_error.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>

namespace quorvia {
namespace {

/// Beyond this the connection waits for the reader.
constexpr qint64 kReadAheadBytes = 1 << 20;
constexpr double kProgressStep = 0.005;

std::optional<int> statusOf(const QNetworkReply& reply) {
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    return status.isValid() ? std::optional(status.toInt()) : std::nullopt;
}

/// Qt also reports an error for a 4xx or 5xx, and for a 307 whose body it could not send again.
/// Its codes for a broken connection are the lowest.
bool hasFailed(const QNetworkReply& reply) {
    const bool concernsStatus = statusOf(reply) >= 300 && reply.error() > QNetworkReply::UnknownNetworkError;
    return reply.error() != QNetworkReply::NoError && !concernsStatus;
}

/// Qt's own texts are not used: they are translated, and some hold the whole address.
NetworkError failureOf(const QNetworkReply& reply, bool certificateRejected) {
    using enum NetworkError::Kind;
    const QString host = u" (%1)"_s.arg(reply.url().host());
    if (certificateRejected) {
        return {certificate, u"certificate verification failed"_s + host};
    }
    switch (reply.error()) {
    case QNetworkReply::ConnectionRefusedError:
        return {socket, u"connection refused"_s + host};
    case QNetworkReply::HostNotFoundError:
        return {socket, u"failed host lookup"_s + host};
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ContentReSendError:
        return {socket, u"connection closed"_s + host};
    case QNetworkReply::TimeoutError:
        return {timeout, u"connection timed out"_s + host};
    case QNetworkReply::SslHandshakeFailedError:
        return {handshake, u"TLS handshake failed"_s + host};
    case QNetworkReply::NoError:
    case QNetworkReply::ProtocolFailure:
    case QNetworkReply::UnknownContentError:
        return {http, u"malformed reply"_s + host};
    default:
        return {socket, u"connection failed with error %1"_s.arg(reply.error()) + host};
    }
}

/// The body's length that the head announced, or 0 where it announced none that the bytes read can be held to: a
/// body that Qt decompresses is longer than announced, and some statuses carry no body whatever their head says.
qint64 announcedLength(const QNetworkReply& reply) {
    const int status = statusOf(reply).value_or(0);
    const QByteArray encoding = reply.rawHeader("content-encoding").trimmed().toLower();
    if (status < 200 || status == 204 || status == 304 || !(encoding.isEmpty() || encoding == "identity")) {
        return 0;
    }
    bool ok = false;
    const qint64 length = reply.rawHeader("content-length").trimmed().toLongLong(&ok);
    return ok ? std::max<qint64>(length, 0) : 0;
}

HttpHead headOf(const QNetworkReply& reply) {
    HttpHead head{.statusCode = statusOf(reply).value_or(0)};
    for (const auto& [name, value] : reply.rawHeaderPairs()) {
        head.headers.set(QString::fromLatin1(name), QString::fromLatin1(value));
    }
    return head;
}

} // namespace

HttpExchange::HttpExchange(std::shared_ptr<QNetworkAccessManager> manager, Clock& clock, const HttpTimeouts& timeouts)
    : _manager(std::move(manager)),
      _gap(timeouts.gap),
      _connect(timeouts.connect),
      _headTimer(clock),
      _totalTimer(clock),
      _gapTimer(clock),
      _connectTimer(clock) {
    _limit(_headTimer, timeouts.head);
    _limit(_totalTimer, timeouts.total);
}

HttpExchange::~HttpExchange() {
    _dropReply();
}

Task<HttpHead> HttpExchange::send(QNetworkRequest wire, HttpRequest request) {
    _dropReply();
    _received = 0;
    _receiver = std::make_unique<QObject>();
    if (request.method == HttpMethod::post) {
        _post(std::move(wire), request);
    } else {
        _reply.reset(_manager->get(wire));
    }
    _watchReply();
    if (!_onStop && request.stop.stop_possible()) {
        _onStop.emplace(request.stop, [this] { _abandon(); });
    }
    while (!statusOf(*_reply)) {
        if (_failure) {
            std::rethrow_exception(_failure);
        }
        co_await _nextChange();
    }
    co_return headOf(*_reply);
}

void HttpExchange::acceptHead() {
    _connectTimer.stop();
    _headTimer.stop();
}

Task<std::optional<QByteArray>> HttpExchange::readChunk() {
    _limit(_gapTimer, _gap);
    QByteArray chunk;
    while (!_failure && (chunk = _reply->readAll()).isEmpty() && !_reply->isFinished()) {
        co_await _nextChange();
    }
    _received += chunk.size();
    if (!_failure && chunk.isEmpty()) {
        // A reply can be finished before its `finished` signal arrives: a body cut short must not pass as whole.
        _finish();
        // Under load Qt can also finish a reply whose connection broke early without reporting an error.
        if (!_failure && _received < announcedLength(*_reply)) {
            const QString detail = u"connection closed after %1 of %2 bytes (%3)"_s.arg(_received)
                                       .arg(announcedLength(*_reply))
                                       .arg(_reply->url().host());
            _fail(std::make_exception_ptr(NetworkError(NetworkError::Kind::socket, detail)));
        }
    }
    _gapTimer.stop();
    if (_failure) {
        std::rethrow_exception(_failure);
    }
    co_return chunk.isEmpty() ? std::nullopt : std::optional(chunk);
}

Task<QByteArray> HttpExchange::readAll() {
    QByteArray body;
    while (const std::optional<QByteArray> chunk = co_await readChunk()) {
        body += *chunk;
    }
    co_return body;
}

void HttpExchange::_post(QNetworkRequest wire, const HttpRequest& request) {
    auto* body = new RequestBody(request.body);
    wire.setHeader(QNetworkRequest::ContentLengthHeader, body->length());
    wire.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    _reply.reset(_manager->post(wire, body));
    body->setParent(_reply.get());

    const auto failUnreadable = [this] { _fail(std::make_exception_ptr(Error(u"上传文件读取失败"_s))); };
    QObject::connect(body, &RequestBody::failed, _receiver.get(), failUnreadable);
    if (request.onUploadProgress) {
        const auto report = [onProgress = request.onUploadProgress, length = static_cast<double>(body->length()),
                             reported = std::make_shared<double>()](qint64 sent) {
            const double fraction = std::min(static_cast<double>(sent) / length, 1.0);
            if (fraction >= *reported + kProgressStep) {
                *reported = fraction;
                runGuarded([&] { onProgress(fraction); });
            }
        };
        QObject::connect(_reply.get(), &QNetworkReply::uploadProgress, _receiver.get(), report);
    }
}

void HttpExchange::_watchReply() {
    QNetworkReply* reply = _reply.get();
    reply->setReadBufferSize(kReadAheadBytes);
    QObject::connect(reply, &QNetworkReply::sslErrors, _receiver.get(), [this] { _certificateRejected = true; });
    QObject::connect(reply, &QNetworkReply::socketStartedConnecting, _receiver.get(),
                     [this] { _limit(_connectTimer, _connect); });
    QObject::connect(reply, &QNetworkReply::requestSent, _receiver.get(), [this] { _connectTimer.stop(); });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, _receiver.get(), [this] { _change.complete(); });
    QObject::connect(reply, &QNetworkReply::readyRead, _receiver.get(), [this] { _change.complete(); });
    QObject::connect(reply, &QNetworkReply::finished, _receiver.get(), [this] { _finish(); });
}

void HttpExchange::_finish() {
    if (hasFailed(*_reply) || !statusOf(*_reply)) {
        _fail(std::make_exception_ptr(failureOf(*_reply, _certificateRejected)));
    }
    _change.complete();
}

void HttpExchange::_limit(Timer& timer, std::optional<Duration> limit) {
    if (limit) {
        timer.start(*limit, [this, milliseconds = toMilliseconds(*limit)] {
            const QString detail = u"operation timed out after %1 ms"_s.arg(milliseconds);
            _fail(std::make_exception_ptr(NetworkError(NetworkError::Kind::timeout, detail)));
        });
    }
}

void HttpExchange::_fail(std::exception_ptr failure) {
    if (!_failure) {
        _failure = std::move(failure);
    }
    _change.complete();
}

// The reply stays, finished, so that whatever reads it next meets the failure.
void HttpExchange::_abandon() {
    _fail(std::make_exception_ptr(Cancelled()));
    _receiver.reset();
    if (_reply) {
        _reply->abort();
    }
}

void HttpExchange::_dropReply() {
    if (_reply) {
        // Only this exchange's connections end: the reply tells Qt's network thread of the abort through one of its
        // own, without which the connection would stay taken until the server answers.
        _receiver.reset();
        _reply->abort();
        _reply.reset();
    }
}

Task<> HttpExchange::_nextChange() {
    _change = {};
    return _change.task();
}

} // namespace quorvia
