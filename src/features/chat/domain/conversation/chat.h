#pragma once

#include "base/json.h"
#include "features/chat/domain/chat_codes.h"
#include "features/chat/domain/time_rank.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace quorvia {

/// One conversation, one to one or group. It is immutable, a copy costs a pointer, and any thread may read it.
class KivChat {
public:
    struct Fields {
        /// The entry's identity in the list: the link id when there is one.
        QString id;
        QString name;
        /// For a group, "-" followed by its id.
        QString chatlinkid;
        bool isGroup = false;
        /// The link id as the server gave it, unless that was a group's.
        std::optional<QString> serverChatlinkid;
        std::optional<QString> groupid;
        std::optional<QString> peerUid;
        std::optional<QString> avatar;
        QString lastMessage;
        /// Of the last activity, as received: epoch seconds, epoch milliseconds or a date text.
        QString time;
        qint64 unread = 0;
        /// The map it was read from, with every key that the fields do not carry.
        Json raw = Json::object();
    };

    struct Changes {
        std::optional<QString> lastMessage;
        /// Members to set in the raw map. They change no field: a new name or avatar takes a new `fromJson`.
        Json rawUpdates;
        std::optional<QString> time;
        std::optional<qint64> unread;
    };

    KivChat();
    explicit KivChat(Fields fields);

    [[nodiscard]] static KivChat fromJson(const Json& map);
    /// The raw map with the canonical keys written over it.
    [[nodiscard]] Json toStoredJson() const;

    /// `chat.copyWith({.rawUpdates = Json::object({{"topflag", 1}}), .unread = 0})`
    [[nodiscard]] KivChat copyWith(const Changes& changes) const;

    [[nodiscard]] const Fields& fields() const { return _shared->fields; }
    [[nodiscard]] const QString& id() const { return fields().id; }
    [[nodiscard]] const QString& name() const { return fields().name; }
    [[nodiscard]] const QString& chatlinkid() const { return fields().chatlinkid; }
    [[nodiscard]] bool isGroup() const { return fields().isGroup; }
    [[nodiscard]] const std::optional<QString>& serverChatlinkid() const { return fields().serverChatlinkid; }
    [[nodiscard]] const std::optional<QString>& groupid() const { return fields().groupid; }
    [[nodiscard]] const std::optional<QString>& peerUid() const { return fields().peerUid; }
    [[nodiscard]] const std::optional<QString>& avatar() const { return fields().avatar; }
    [[nodiscard]] const QString& lastMessage() const { return fields().lastMessage; }
    [[nodiscard]] const QString& time() const { return fields().time; }
    [[nodiscard]] qint64 unread() const { return fields().unread; }
    [[nodiscard]] const Json& raw() const { return fields().raw; }

    /// What the list is sorted by, worked out once: the latest of its times, else its last message's id.
    [[nodiscard]] qint64 sortRank() const;

    /// True only for copies of one record, which makes it a cheap test for "unchanged".
    friend bool operator==(const KivChat&, const KivChat&) = default;

private:
    friend QString chatlinkidOf(const KivChat& chat);
    friend bool chatIsMuted(const KivChat& chat);
    friend bool chatIsPinned(const KivChat& chat);

    struct Shared {
        explicit Shared(Fields given);

        Fields fields;
        QString wireLinkId;
        bool muted;
        bool pinned;
        LazyRank sortRank;
    };

    std::shared_ptr<const Shared> _shared;
};

/// The link id under which packets and requests address the conversation; empty when it has none.
/// Like the two flags below, it is worked out once and costs nothing to ask for.
[[nodiscard]] QString chatlinkidOf(const KivChat& chat);
[[nodiscard]] bool chatIsMuted(const KivChat& chat);
[[nodiscard]] bool chatIsPinned(const KivChat& chat);

[[nodiscard]] int groupStatusOf(const KivChat& chat);
[[nodiscard]] bool groupIsSuspended(const KivChat& chat);

/// The link id of a group: "-" followed by its positive id.
[[nodiscard]] QString groupLinkId(const QString& groupid);

} // namespace quorvia
