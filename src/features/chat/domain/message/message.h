#pragma once

#include "base/json.h"
#include "features/chat/domain/chat_codes.h"
#include "features/chat/domain/message/quote_info.h"
#include "features/chat/domain/time_rank.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace quorvia {

/// One chat message, whatever its source. It is immutable, a copy costs a pointer, and any thread may read it.
class KivMessage {
public:
    struct Fields {
        /// The client's id of an own message, else the server's id, else a generated one.
        QString localId;
        QString chatlinkid;
        /// Plain text, or the JSON text of a media, card or call payload.
        QString text;
        QString senderUid;
        QString senderName;
        int contentType = ContentType::kText;
        /// None until the server has assigned one.
        std::optional<QString> mid;
        std::optional<QString> avatar;
        /// A copy of the media on this machine.
        std::optional<QString> localFilePath;
        /// As received: epoch seconds, epoch milliseconds or a date text.
        QString time;
        /// The message exists only on this client.
        bool isLocal = false;
        bool sending = false;
        bool recalled = false;
        /// The map it was read from, with every key that the fields do not carry.
        Json raw = Json::object();
    };

    struct Changes {
        std::optional<QString> text;
        std::optional<QString> senderUid;
        std::optional<QString> senderName;
        std::optional<int> contentType;
        std::optional<QString> avatar;
        std::optional<QString> localFilePath;
        std::optional<QString> time;
        std::optional<bool> sending;
        std::optional<bool> recalled;
    };

    KivMessage();
    /// `KivMessage({.localId = id, .text = text, .isLocal = true})`
    explicit KivMessage(Fields fields);

    /// Reads a map that this client wrote: a local echo, a stored row or a cache entry.
    [[nodiscard]] static KivMessage fromJson(const Json& map, const QString& fallbackChatlinkid = {});
    /// Reads a map from a server: a packet, a history page or a search result. Its "localFilePath" is dropped,
    /// since that path is handed to the system's opener.
    [[nodiscard]] static KivMessage fromServerJson(const Json& map, const QString& fallbackChatlinkid = {});

    /// The raw map with the canonical keys written over it.
    [[nodiscard]] Json toStoredJson() const;

    /// `message.copyWith(message.raw().with({{"failed", true}}), {.sending = false})`
    [[nodiscard]] KivMessage copyWith(Json raw, const Changes& changes = {}) const;

    [[nodiscard]] const Fields& fields() const { return _shared->fields; }
    [[nodiscard]] const QString& localId() const { return fields().localId; }
    [[nodiscard]] const QString& chatlinkid() const { return fields().chatlinkid; }
    [[nodiscard]] const QString& text() const { return fields().text; }
    [[nodiscard]] const QString& senderUid() const { return fields().senderUid; }
    [[nodiscard]] const QString& senderName() const { return fields().senderName; }
    [[nodiscard]] int contentType() const { return fields().contentType; }
    [[nodiscard]] const std::optional<QString>& mid() const { return fields().mid; }
    [[nodiscard]] const std::optional<QString>& avatar() const { return fields().avatar; }
    [[nodiscard]] const std::optional<QString>& localFilePath() const { return fields().localFilePath; }
    [[nodiscard]] const QString& time() const { return fields().time; }
    [[nodiscard]] bool isLocal() const { return fields().isLocal; }
    [[nodiscard]] bool sending() const { return fields().sending; }
    [[nodiscard]] bool recalled() const { return fields().recalled; }
    [[nodiscard]] const Json& raw() const { return fields().raw; }

    [[nodiscard]] std::optional<KivQuoteInfo> quote() const { return KivQuoteInfo::fromRaw(raw()); }
    /// The time rank of `time`, worked out once.
    [[nodiscard]] qint64 timeRank() const;

    /// True only for copies of one record, which makes it a cheap test for "unchanged".
    friend bool operator==(const KivMessage&, const KivMessage&) = default;

private:
    struct Shared {
        Fields fields;
        LazyRank timeRank;
    };

    std::shared_ptr<const Shared> _shared;
};

/// The id that the sending client gave a message map; empty when it has none.
[[nodiscard]] QString clientMessageIdOf(const Json& map);

/// Whether the message is shown as a centred line instead of a bubble.
[[nodiscard]] bool isSystemMessage(const KivMessage& message);
[[nodiscard]] bool messageSendFailed(const KivMessage& message);
/// A message that the user `ownUid` wrote here and the server never numbered, on its way or failed: the server may
/// never have held it, and no other device knows it. No line of the client's own, such as a tip, is one.
[[nodiscard]] bool isOwnUnsentMessage(const KivMessage& message, const QString& ownUid);

} // namespace quorvia
