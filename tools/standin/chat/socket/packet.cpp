/*
 * Turns packets into frames and back. Only the plain text form is parsed here; the compressed form
 * is built from that same text for sending.
 */
#include "standin/chat/socket/packet.h"

#include "standin/http/reply.h"

#include <QJsonDocument>
#include <QScopeGuard>

#include <zlib.h>

#include <stdexcept>

namespace standin::chat {
namespace {

constexpr int kCommandWidth = 5;

QByteArray gzip(QByteArray plain) {
    // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own.
    constexpr int kGzipWindow = 16 + MAX_WBITS;
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kGzipWindow, MAX_MEM_LEVEL, Z_DEFAULT_STRATEGY) !=
        Z_OK) {
        throw std::runtime_error("zlib cannot start");
    }
    const auto end = qScopeGuard([&] { deflateEnd(&stream); });
    // `deflateBound` gives the worst-case size, so one `deflate` call with `Z_FINISH` completes
    // the stream without a loop.
    QByteArray packed(deflateBound(&stream, plain.size()), 0);
    stream.next_in = reinterpret_cast<Bytef*>(plain.data());
    stream.avail_in = plain.size();
    stream.next_out = reinterpret_cast<Bytef*>(packed.data());
    stream.avail_out = packed.size();
    deflate(&stream, Z_FINISH);
    return packed.first(stream.total_out);
}

} // namespace

std::optional<Packet> Packet::parse(const QByteArray& frame) {
    bool isNumber = false;
    const int command = frame.left(kCommandWidth).toInt(&isNumber);
    const QJsonDocument body = QJsonDocument::fromJson(frame.mid(kCommandWidth));
    if (!isNumber || !body.isObject()) {
        return std::nullopt;
    }
    // The number is not checked against the enum, so a command without a name there still parses.
    return Packet{Command(command), body.object()};
}

QString Packet::text() const {
    return QString::number(int(command)).rightJustified(kCommandWidth, u'0') + QString::fromUtf8(compactJson(body));
}

QByteArray Packet::compressed() const {
    // The length is given because the first byte is zero and would end a C string.
    return QByteArray("\x00\x78", 2) + gzip(text().toUtf8());
}

} // namespace standin::chat
