#pragma once

#include "base/json.h"

#include <QString>

#include <optional>

namespace quorvia {

class KivMessage;

/// The media payload of a message.
struct KivMediaInfo {
    std::optional<QString> url;
    /// A streaming address.
    std::optional<QString> hlsUrl;
    /// An image's own address serves as its cover.
    std::optional<QString> coverUrl;
    std::optional<QString> filename;
    std::optional<QString> localFilePath;
    qint64 seconds = 0;
    /// In bytes.
    qint64 size = 0;
    bool isSticker = false;
};

/// None when there is neither a media address nor a local file. It decodes JSON, so a painter keeps the result.
[[nodiscard]] std::optional<KivMediaInfo> firstMediaInfo(const std::optional<QString>& localFilePath, const Json& raw,
                                                         const QString& text);
[[nodiscard]] std::optional<KivMediaInfo> firstMediaInfo(const KivMessage& message);

/// The payload's flag decides; without one, the message map's.
[[nodiscard]] bool hasStickerFlag(const Json& payload, const Json& raw);

/// The declared content type, unless that says text (or nothing) while the payload is plainly media.
[[nodiscard]] int normalizedMessageType(const Json& map, const QString& text, int declared);

/// Whether a path or an address names a GIF or WebP file.
[[nodiscard]] bool isAnimatedImagePath(const QString& text);

} // namespace quorvia
