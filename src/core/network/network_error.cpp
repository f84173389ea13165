/*
 * Builds the messages of transport failures and names failures for logs, both from one table of
 * names, so a message's prefix and the reported type cannot drift apart.
 */
#include "core/network/network_error.h"

#include "base/async.h"
#include "base/text.h"
#include "core/network/api_exception.h"

namespace quorvia {
namespace {

QString nameOf(NetworkError::Kind kind) {
    switch (kind) {
    case NetworkError::Kind::socket:
        return u"SocketException"_s;
    case NetworkError::Kind::timeout:
        return u"TimeoutException"_s;
    case NetworkError::Kind::handshake:
    // Both TLS kinds share a name, so only `kind` tells them apart.
    case NetworkError::Kind::certificate:
        return u"HandshakeException"_s;
    case NetworkError::Kind::http:
        return u"HttpException"_s;
    case NetworkError::Kind::webSocket:
    case NetworkError::Kind::upgrade:
        return u"WebSocketException"_s;
    }
    Q_UNREACHABLE();
}

template <class Failure>
bool is(const std::exception& failure) {
    return dynamic_cast<const Failure*>(&failure) != nullptr;
}

} // namespace

// Kind `http` with "too many redirects" becomes "HttpException: too many redirects".
NetworkError::NetworkError(Kind kind, const QString& detail, std::optional<int> statusCode)
    : Error(kind == Kind::upgrade ? detail : nameOf(kind) + u": "_s + detail), kind(kind), statusCode(statusCode) {}

// `AuthExpiredException` is tested before `ApiException`, so it keeps its own name even where both
// casts would succeed. An unknown type ends as "Exception".
QString failureTypeName(const std::exception& failure) {
    if (const auto* network = dynamic_cast<const NetworkError*>(&failure)) {
        return nameOf(network->kind);
    }
    if (is<TimeoutException>(failure)) {
        return nameOf(NetworkError::Kind::timeout);
    }
    if (is<AuthExpiredException>(failure)) {
        return u"AuthExpiredException"_s;
    }
    return is<ApiException>(failure) ? u"ApiException"_s : u"Exception"_s;
}

} // namespace quorvia
