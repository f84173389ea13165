/*
 * Finds the media described in a message's JSON and decides from it which content type the message
 * has. Both tasks use the same payload search over the message map and its text, so they agree on
 * which map describes the media. Only the extension patterns are kept between calls; the payload
 * is decoded anew each time.
 */
#include "features/chat/domain/message/media_info.h"

#include "base/text.h"
#include "features/chat/domain/chat_codes.h"
#include "features/chat/domain/json_readers.h"
#include "features/chat/domain/message/message.h"

#include <QRegularExpression>

#include <array>

namespace quorvia {
namespace {

Json messagePayload(const Json& raw, const QString& text) {
    return payloadMap({raw["c"], raw["content"], raw["ic"], raw["ac"], raw["msgresume"], text});
}

// The patterns are in lower case and match case-sensitively, so the caller has to lower the name
// first.
std::optional<int> typeByExtension(const QString& name) {
    struct Kind {
        QRegularExpression pattern;
        int contentType;
    };
    // The patterns are built once, as compiling them at each call would be costly. An extension
    // must be followed by "?" or the end: "a.mp4?x=1" is a video, "a.mp4.txt" is not.
    static const std::array kinds = {
        Kind{QRegularExpression(uR"(\.(mp4|mov|m4v|avi|webm)(\?|\z))"_s), ContentType::kVideo},
        Kind{QRegularExpression(uR"(\.(m4a|aac|amr|mp3|wav|ogg)(\?|\z))"_s), ContentType::kVoice},
        Kind{QRegularExpression(uR"(\.(png|jpe?g|gif|webp|heic)(\?|\z))"_s), ContentType::kImage},
    };
    for (const Kind& kind : kinds) {
        if (name.contains(kind.pattern)) {
            return kind.contentType;
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<KivMediaInfo> firstMediaInfo(const std::optional<QString>& localFilePath, const Json& raw,
                                           const QString& text) {
    const Json payload = messagePayload(raw, text);
    const auto coverUrl = firstNullableText(payload, {"coverurl", "coverUrl", "poster", "posterUrl", "url", "initurl"});
    const auto ownUrl = firstNullableText(payload, {"url", "initurl", "fileUrl"});
    if (!localFilePath && !coverUrl && !ownUrl) {
        return std::nullopt;
    }
    // The cover stands in for a missing address, so url is empty only when a local file is all
    // there is.
    return KivMediaInfo{
        .url = ownUrl ? ownUrl : coverUrl,
        .hlsUrl = firstNullableText(payload, {"hlsurl", "hlsUrl", "hls_url", "playurl", "playUrl"}),
        .coverUrl = coverUrl,
        .filename = firstNullableText(payload, {"filename", "name", "title"}),
        .localFilePath = localFilePath,
        .seconds = firstInt(payload, {"seconds", "duration", "time"}),
        .size = intValue(payload["size"]),
        .isSticker = hasStickerFlag(payload, raw),
    };
}

std::optional<KivMediaInfo> firstMediaInfo(const KivMessage& message) {
    return firstMediaInfo(message.localFilePath(), message.raw(), message.text());
}

bool hasStickerFlag(const Json& payload, const Json& raw) {
    return boolValue(firstText({payload["issticker"], payload["isSticker"], raw["issticker"], raw["isSticker"]}));
}

int normalizedMessageType(const Json& map, const QString& text, int declared) {
    if (declared > ContentType::kText) {
        return declared;
    }
    const Json payload = messagePayload(map, text);
    if (!payload.isObject()) {
        return declared;
    }
    const QString name = firstText(payload, {"filename", "name", "title", "url", "initurl", "fileUrl"}).toLower();
    if (const std::optional<int> type = typeByExtension(name)) {
        return *type;
    }
    // Without a telling extension the keys decide. This test comes before the one for video, so a
    // payload with an address, a length and a cover counts as voice.
    if (payload.contains("url") && payload.contains("seconds")) {
        return ContentType::kVoice;
    }
    return payload.contains("url") && payload.contains("coverurl") ? ContentType::kVideo : declared;
}

bool isAnimatedImagePath(const QString& text) {
    // Cutting the query off lets "a.GIF?x=1" match as "a.gif".
    const QString path = trim(text).toLower().section(u'?', 0, 0);
    return path.endsWith(u".gif") || path.endsWith(u".webp");
}

} // namespace quorvia
