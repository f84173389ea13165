/*
 * Builds the HTTP request that asks a server to switch to WebSocket, and checks the reply. The
 * constructor draws a random key and fixes the request text. consumeReply() is then called with
 * the growing input until it returns true or throws, and compares the server's proof with one
 * computed from the same key.
 */
#include "core/network/socket/opening_handshake.h"

#include "base/random.h"
#include "base/text.h"
#include "core/network/http_message.h"
#include "core/network/network_error.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QStringList>

namespace quorvia {
namespace {

constexpr qsizetype kKeyBytes = 16;
constexpr qsizetype kMaxReplyBytes = 16 * 1024;
constexpr QByteArrayView kEndOfHead = "\r\n\r\n";

[[noreturn]] void refuse(const QString& detail, std::optional<int> statusCode = std::nullopt) {
    throw NetworkError(NetworkError::Kind::upgrade, detail, statusCode);
}

/// The proof that RFC 6455 asks of the server.
QString acceptValueFor(const QByteArray& key) {
    const QByteArray digest =
        QCryptographicHash::hash(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11", QCryptographicHash::Sha1);
    return QString::fromLatin1(digest.toBase64());
}

HttpHead parseHead(const QByteArray& bytes) {
    static const QRegularExpression statusLine(uR"(^HTTP/1\.[01] (\d{3})\b)"_s);
    QStringList lines = QString::fromLatin1(bytes).split(u"\r\n"_s);
    // Taking the status line out leaves only header lines for the loop below.
    const QRegularExpressionMatch status = statusLine.match(lines.takeFirst());
    if (!status.hasMatch()) {
        refuse(u"服务器对连接升级的应答无法识别"_s);
    }
    HttpHead head{.statusCode = status.captured(1).toInt()};
    for (const QString& line : std::as_const(lines)) {
        head.headers.set(line.section(u':', 0, 0), line.section(u':', 1).trimmed());
    }
    return head;
}

} // namespace

OpeningHandshake::OpeningHandshake(const QUrl& uri, HttpHeaders headers, Random& random)
    : _key(random.bytes(kKeyBytes).toBase64()) {
    // These headers are set after the caller's, so the caller cannot replace them. Host leaves out
    // user information: "user:pw@host:8080" gives "host:8080".
    headers.set(u"Host"_s, uri.authority(QUrl::FullyEncoded).section(u'@', -1));
    headers.set(u"Upgrade"_s, u"websocket"_s);
    headers.set(u"Connection"_s, u"Upgrade"_s);
    headers.set(u"Sec-WebSocket-Key"_s, QString::fromLatin1(_key));
    headers.set(u"Sec-WebSocket-Version"_s, u"13"_s);
    headers.requireSingleLines();

    const QByteArray target = uri.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    _request = (uri.path().isEmpty() ? "GET /" : "GET ") + target + " HTTP/1.1\r\n";
    for (const auto& [name, value] : headers) {
        _request += name.toLatin1() + ": " + value.toLatin1() + "\r\n";
    }
    _request += "\r\n";
}

bool OpeningHandshake::consumeReply(QByteArray& received) const {
    const qsizetype end = received.indexOf(kEndOfHead);
    // Without an end of head the whole buffer counts, which bounds a reply that never ends. With
    // one, only the head counts, so frames behind it cannot exceed the limit.
    if ((end < 0 ? received.size() : end) > kMaxReplyBytes) {
        refuse(u"服务器对连接升级的应答过长"_s);
    }
    if (end < 0) {
        return false;
    }
    const HttpHead head = parseHead(received.first(end));
    if (head.statusCode != 101) {
        refuse(u"服务器拒绝了连接升级（HTTP "_s + QString::number(head.statusCode) + u"）"_s, head.statusCode);
    }
    // Upgrade and Connection are compared without regard to case, and Connection may be a list
    // such as "keep-alive, Upgrade". The accept value is Base64 and must match exactly; a missing
    // header fails too.
    const auto lowerValue = [&head](QStringView name) {
        return head.headers.value(name).value_or(QString()).toLower();
    };
    if (lowerValue(u"Upgrade") != u"websocket" || !lowerValue(u"Connection").contains(u"upgrade") ||
        head.headers.value(u"Sec-WebSocket-Accept") != acceptValueFor(_key)) {
        refuse(u"服务器没有确认连接升级"_s);
    }
    // The blank line goes as well, so the buffer now starts at the first frame.
    received.remove(0, end + kEndOfHead.size());
    return true;
}

} // namespace quorvia
