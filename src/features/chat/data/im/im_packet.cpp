#include "features/chat/data/im/im_packet.h"

#include "core/diagnostics/kiv_operation_log.h"

#include <QScopeGuard>

#define ZLIB_CONST
#include <zlib.h>

#include <array>

namespace quorvia {
namespace {

constexpr qsizetype kCommandSize = 5;
constexpr QByteArrayView kCompressedMarker("\x00\x78", 2);
/// Far above any real packet; keeps a small hostile frame from taking all memory.
constexpr qsizetype kMaxInflatedSize = 64 * 1024 * 1024;

std::optional<QByteArray> gunzip(QByteArrayView compressed) {
    constexpr int kGzipOnly = 16 + MAX_WBITS;
    z_stream stream{};
    if (inflateInit2(&stream, kGzipOnly) != Z_OK) {
        return std::nullopt;
    }
    const auto release = qScopeGuard([&stream] { inflateEnd(&stream); });
    stream.next_in = reinterpret_cast<const Bytef*>(compressed.data());
    stream.avail_in = static_cast<uInt>(compressed.size());

    QByteArray inflated;
    std::array<char, 16 * 1024> block;
    int status = Z_OK;
    while (status == Z_OK && inflated.size() <= kMaxInflatedSize) {
        stream.next_out = reinterpret_cast<Bytef*>(block.data());
        stream.avail_out = block.size();
        status = inflate(&stream, Z_NO_FLUSH);
        inflated.append(block.data(), std::ssize(block) - stream.avail_out);
    }
    return status == Z_STREAM_END ? std::optional(inflated) : std::nullopt;
}

} // namespace

std::optional<ImPacket> ImPacket::tryParse(const QString& text) {
    const std::optional<qint64> command = parseInteger(text.left(kCommandSize));
    if (text.size() < kCommandSize || !command) {
        return std::nullopt;
    }
    const QString rest = text.sliced(kCommandSize);
    const std::optional<Json> body = isBlank(rest) ? std::make_optional(Json::object()) : Json::parse(rest);
    if (!body) {
        return std::nullopt;
    }
    return ImPacket{static_cast<int>(*command), body->isObject() ? *body : Json::object()};
}

QString ImPacket::encode() const {
    return QString::number(command).rightJustified(kCommandSize, u'0') + body.encode();
}

QString decodeImWebSocketPayload(const SocketFrame& frame) {
    if (const auto* text = std::get_if<QString>(&frame)) {
        return *text;
    }
    const auto& bytes = std::get<QByteArray>(frame);
    if (bytes.startsWith(kCompressedMarker)) {
        const QByteArrayView compressed = QByteArrayView(bytes).sliced(kCompressedMarker.size());
        KivOperationLog::record(u"im"_s, u"decompress_packet"_s,
                                {.details = Json::object({{"compressedBytes", compressed.size()}})});
        if (const std::optional<QByteArray> inflated = gunzip(compressed)) {
            if (const std::optional<QString> text = decodeStrictUtf8(*inflated)) {
                return *text;
            }
        }
    }
    return QString::fromUtf8(QByteArrayView(bytes));
}

} // namespace quorvia
