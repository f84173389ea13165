#pragma once

#include "base/date_time.h"
#include "base/json.h"
#include "features/chat/domain/message/message.h"

#include <QString>

#include <optional>

namespace quorvia {

class KivChat;

/// A message that the user collected, or a sticker of the account.
struct KivFavorite {
    /// The local id, else the server's id, else the message key.
    QString id;
    /// Empty until the server has one.
    QString remoteId;
    /// The collected message's identity, by which duplicates are recognised.
    QString messageKey;
    KivMessage message;
    QString chatlinkid;
    QString chatName;
    /// The `ChatMode` of the conversation it came from.
    int fromType = 0;
    /// That conversation's peer uid or group id.
    QString fromId;
    /// The `ContentType` of a voice, a video or an image; text for everything else.
    int category = ContentType::kText;
    IsoTime createdAt;
    /// Not, or not yet, on the server.
    bool localOnly = false;
    Json raw = Json::object();

    struct Changes {
        std::optional<QString> id;
        std::optional<QString> remoteId;
    };

    /// Reads a favorite that this client stored.
    [[nodiscard]] static KivFavorite fromJson(const Json& map);
    /// Reads a favorite from the server, whose content may not name a local file.
    [[nodiscard]] static KivFavorite fromServerJson(const Json& map);
    [[nodiscard]] static KivFavorite fromMessage(const KivMessage& message, const KivChat& chat);

    [[nodiscard]] Json toStoredJson() const;
    [[nodiscard]] KivFavorite copyWith(bool isLocalOnly, const Changes& changes = {}) const;
    [[nodiscard]] QString summary() const;
};

/// The content that the server is sent when a message is collected.
[[nodiscard]] Json favoriteContentForMessage(const KivMessage& message);

[[nodiscard]] bool isAccountStickerFavorite(const KivFavorite& favorite);
/// Always a map, possibly empty.
[[nodiscard]] Json accountStickerPayload(const KivFavorite& favorite);
[[nodiscard]] QString accountStickerRemoteUrl(const KivFavorite& favorite);
[[nodiscard]] QString accountStickerId(const KivFavorite& favorite);

} // namespace quorvia
