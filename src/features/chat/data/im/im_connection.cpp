/*
 * Opens a websocket to the IM server, waits for its handshake packet, then hands decoded packets
 * to a handler until the socket ends. `open`, `handshake` and `listen` go in that order: the last
 * two read the same stream of frames, and packets that come before the handshake wait in
 * `_earlyPackets` for `listen`. `close` sets `_closed`, which stops the reading loop and the
 * heartbeat. The generation serves here only to label log records and close details.
 */
#include "features/chat/data/im/im_connection.h"

#include "base/async.h"
#include "core/diagnostics/kiv_operation_log.h"
#include "core/network/api_exception.h"
#include "core/network/network_error.h"
#include "core/network/tls_trust.h"
#include "core/network/transport_url.h"

namespace quorvia {
namespace {

constexpr int kHandshakeCommand = 600;
constexpr Duration kOpenTimeout = 15s;
/// A burst is handed over in slices, so that the window stays alive.
constexpr int kFramesPerTurn = 16;

// The pointer cast gives null for another type of failure, which then counts as not rate limited.
bool isRateLimited(const std::exception& failure) {
    const auto* refusal = dynamic_cast<const NetworkError*>(&failure);
    return refusal && refusal->statusCode == 429;
}

// Makes at most two attempts, each with its own limit of 15 s, so both together may take about 30
// s. The URL and headers are taken by value to outlive each suspension; `clock` must stay alive
// until this ends.
Task<std::shared_ptr<KivSocket>> openSocket(QUrl url, HttpHeaders headers, int generation, Clock* clock) {
    const Json peer = Json::object({{"host", url.host()}, {"port", effectivePort(url)}, {"generation", generation}});
    const auto logRetry = [&peer](const QString& result, std::initializer_list<Json::Entry> details) {
        KivOperationLog::record(u"im"_s, u"websocket_tls_compatibility_retry"_s,
                                {.result = result, .details = peer.with(details)});
    };

    // Declared out here because C++ allows no `co_await` inside a catch handler, so the second
    // attempt has to follow it.
    std::shared_ptr<HttpClient> fallback;
    try {
        co_return co_await connectKivSocket(url, headers, {.timeout = kOpenTimeout});
    } catch (const std::exception& failure) {
        // Checked before the fallback, so a 429 answer never leads to a second connection at once.
        if (isRateLimited(failure)) {
            throw ApiException::rateLimited(4s);
        }
        fallback = WindowsBootstrapTrust::httpClientForCertificateFailure(failure, *clock);
        // Without a fallback client the first failure goes on to the caller with its own type.
        if (!fallback) {
            throw;
        }
        logRetry(u"info"_s, {{"initialErrorType", failureTypeName(failure)}});
    }

    try {
        auto socket = co_await connectKivSocket(url, headers, {.customClient = fallback, .timeout = kOpenTimeout});
        logRetry(u"success"_s, {});
        co_return socket;
    } catch (const std::exception& failure) {
        logRetry(u"error"_s, {{"retryErrorType", failureTypeName(failure)}});
        throw;
    }
}

} // namespace

Task<std::shared_ptr<ImConnection>> ImConnection::open(QUrl url, HttpHeaders headers, int generation, Clock* clock) {
    co_return std::make_shared<ImConnection>(co_await openSocket(url, headers, generation, clock), generation, *clock);
}

ImConnection::ImConnection(std::shared_ptr<KivSocket> socket, int generation, Clock& clock)
    : _socket(std::move(socket)), _generation(generation), _heartbeatTimer(clock) {}

// Frames that do not parse are skipped. If commands 7, 8 and 600 arrive, 7 and 8 are kept in that
// order and 600 ends the wait.
Task<> ImConnection::handshake() {
    while (const std::optional<SocketFrame> frame = co_await _socket->nextFrame()) {
        if (std::optional<ImPacket> packet = ImPacket::tryParse(decodeImWebSocketPayload(*frame))) {
            if (packet->command == kHandshakeCommand) {
                co_return;
            }
            _earlyPackets.push_back(std::move(*packet));
        }
    }
    throw ApiException(u"IM 连接在握手前已关闭"_s);
}

// Answers nothing when the stream ends or `close` was called, and the error's text when reading or
// `onPacket` throws.
Task<std::optional<QString>> ImConnection::listen(PacketHandler onPacket) {
    try {
        // The member is emptied first, and `_closed` is read before each packet because the
        // handler may close the connection.
        for (const ImPacket& packet : std::exchange(_earlyPackets, {})) {
            if (!_closed) {
                onPacket(packet);
            }
        }
        // `inTurn` runs from 0 to 15, so the loop yields before frames 1, 17, 33 and so on,
        // counting frames that do not parse too.
        for (int inTurn = 0; !_closed; inTurn = (inTurn + 1) % kFramesPerTurn) {
            if (inTurn == 0) {
                co_await nextTurn();
            }
            const std::optional<SocketFrame> frame = co_await _socket->nextFrame();
            // `close` may have run while the read was suspended; a frame that arrives after it is
            // dropped.
            if (!frame || _closed) {
                break;
            }
            if (const std::optional<ImPacket> packet = _read(*frame); packet && packet->command != kHandshakeCommand) {
                onPacket(*packet);
            }
        }
        co_return std::nullopt;
    } catch (const std::exception& failure) {
        KivOperationLog::record(u"im"_s, u"socket_listen"_s,
                                {.result = u"error"_s,
                                 .message = errorText(failure),
                                 .details = closeDetails().with({{"stack", Q_FUNC_INFO}})});
        co_return errorText(failure);
    }
}

// A frame that does not parse is logged with at most five characters of its text and gives
// nothing, so `listen` goes on with the next one.
std::optional<ImPacket> ImConnection::_read(const SocketFrame& frame) const {
    const QString text = decodeImWebSocketPayload(frame);
    std::optional<ImPacket> packet = ImPacket::tryParse(text);
    if (packet) {
        KivOperationLog::record(
            u"im"_s, u"receive_%1"_s.arg(packet->command),
            {.details = Json::object(
                 {{"command", packet->command}, {"generation", _generation}, {"payloadBytes", text.toUtf8().size()}})});
    } else {
        const auto* bytes = std::get_if<QByteArray>(&frame);
        KivOperationLog::record(u"im"_s, u"parse_packet"_s,
                                {.result = u"error"_s,
                                 .details = Json::object({{"frameType", bytes ? "bytes" : "text"},
                                                          {"frameBytes", bytes ? bytes->size() : text.size()},
                                                          {"generation", _generation},
                                                          {"prefix", text.left(5)}})});
    }
    return packet;
}

void ImConnection::startHeartbeat(Duration interval, std::function<void()> beat) {
    _heartbeatTimer.startPeriodic(interval, std::move(beat));
}

// Of the body, the log gets the key names and the `chatlinkid`, not the other values.
void ImConnection::send(const ImPacket& packet) {
    const QString frame = packet.encode();
    KivOperationLog::record(
        u"im"_s, u"send_%1"_s.arg(packet.command),
        {.chatlinkid = packet.body["chatlinkid"].textOr(),
         .details = Json::object({{"command", packet.command},
                                  {"generation", _generation},
                                  {"payloadBytes", frame.toUtf8().size()},
                                  {"bodyKeys", Json::arrayOf(packet.body.members(), &Json::Member::first)}})});
    _socket->add(frame);
}

void ImConnection::close(std::optional<int> code, const QString& reason) {
    // Only the first call counts: a later one with another code or reason changes nothing. The
    // flag is set before the socket closes, so a read that this ends finds it set.
    if (!std::exchange(_closed, true)) {
        _heartbeatTimer.stop();
        _socket->close(code, reason);
    }
}

bool ImConnection::isOpen() const {
    // False from the call of `close` on, even while the socket still reports itself open.
    return !_closed && _socket->readyState() == KivSocket::ReadyState::open;
}

Json ImConnection::closeDetails() const {
    return Json::object({{"generation", _generation},
                         {"closeCode", _socket->closeCode()},
                         {"closeReason", _socket->closeReason().value_or(QString())}});
}

} // namespace quorvia
