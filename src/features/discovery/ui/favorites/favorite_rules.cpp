/*
 * Decides how favorites are identified, merged, ordered and put into words. The merge walks the
 * server's page before the cache and keeps the first entry for each key, then sorts and cuts the
 * result. The text functions work on one favorite or message and fall back step by step when a
 * field is empty.
 */
#include "features/discovery/ui/favorites/favorite_rules.h"

#include "base/stable_sort.h"
#include "base/text.h"
#include "features/chat/data/api/favorite_api.h"
#include "features/chat/domain/chat_codes.h"
#include "features/chat/domain/message/media_info.h"
#include "features/chat/domain/message/message_texts.h"

#include <QDateTime>
#include <QSet>
#include <QStringList>

namespace quorvia {
namespace {

constexpr qsizetype kMaxFavorites = 200;

// The text "null" counts as no key, like a blank one.
bool isUsable(const QString& key) {
    return !isBlank(key) && trim(key) != u"null";
}

// Tries the sender's name, then the raw "nick", then the uid, as in "UID 42"; empty when none is
// set.
QString senderOf(const KivMessage& message) {
    for (const QString& name : {message.senderName(), message.raw()["nick"].textOr()}) {
        if (!isBlank(name)) {
            return trim(name);
        }
    }
    return message.senderUid().isEmpty() ? QString() : u"UID "_s + message.senderUid();
}

} // namespace

// The prefix keeps server ids apart from message keys: remote id 7 gives "remote:7". Without a
// remote id, a message key of "null" is passed over for the local id.
QString favoriteMergeKey(const KivFavorite& favorite) {
    if (!favorite.remoteId.isEmpty()) {
        return u"remote:"_s + favorite.remoteId;
    }
    return isUsable(favorite.messageKey) ? favorite.messageKey : favorite.id;
}

void sortNewestFirst(QList<KivFavorite>& favorites) {
    // Stable, so entries of the same instant keep their order; after a merge that puts the
    // server's before the cached ones.
    stableSort(favorites, [](const KivFavorite& left, const KivFavorite& right) {
        return left.createdAt.instant > right.createdAt.instant;
    });
}

QList<KivFavorite> mergeFavorites(const QList<KivFavorite>& serverPage, const QList<KivFavorite>& cached) {
    QList<KivFavorite> merged;
    QSet<QString> keys;
    const auto keep = [&](const KivFavorite& favorite) {
        if (const QString key = favoriteMergeKey(favorite); !keys.contains(key)) {
            keys.insert(key);
            merged.append(favorite);
        }
    };
    for (const KivFavorite& favorite : serverPage) {
        keep(favorite);
    }
    // Take a server page holding A, and a cache of A, B with a remote id and C without one. A
    // short page yields A and C; a full one also keeps B, which may stand on a later page.
    const bool serverHasMore = serverPage.size() >= FavoriteApi::kPageSize;
    for (const KivFavorite& favorite : cached) {
        if (serverHasMore || favorite.remoteId.isEmpty()) {
            keep(favorite);
        }
    }
    sortNewestFirst(merged);
    // Cut after sorting, so that the oldest entries are the ones to go.
    return merged.mid(0, kMaxFavorites);
}

QString favoriteTimeText(const IsoTime& time) {
    const QDateTime local = toLocalDateTime(time.instant);
    // A time written in UTC as 01:07 reads 01:07 even where the local clock shows 09:07.
    const QDateTime written = time.zone == TimeZone::utc ? local.toUTC() : local;
    return QString::number(written.date().year()) + written.toString(u"-MM-dd HH:mm");
}

QString favoriteTitle(const KivFavorite& favorite) {
    if (QString summary = messageSummaryText(favorite.message); !summary.isEmpty()) {
        return summary;
    }
    switch (favorite.message.contentType()) {
    case ContentType::kImage:
        return u"[图片]"_s;
    case ContentType::kVoice:
        return u"[语音]"_s;
    case ContentType::kVideo:
        return u"[视频]"_s;
    default:
        return u"收藏消息"_s;
    }
}

QString favoriteOriginText(const KivFavorite& favorite, FavoriteSender sender) {
    QStringList parts{favorite.chatName, sender == FavoriteSender::shown ? senderOf(favorite.message) : QString(),
                      favoriteTimeText(favorite.createdAt), favorite.localOnly ? u"本地"_s : QString()};
    // Empty parts go before joining, so a hidden sender or an unnamed chat leaves no doubled
    // separator.
    parts.removeAll(QString());
    return parts.join(u" · ");
}

QString favoriteBodyText(const KivMessage& message) {
    if (!message.text().isEmpty()) {
        return message.text();
    }
    const Json content = favoriteContentForMessage(message);
    QStringList pairs;
    for (const auto& [key, value] : content.members()) {
        pairs.append(key + u": "_s + value.textOr(u"null"_s));
    }
    return u'{' + pairs.join(u", ") + u'}';
}

QString favoriteMediaUrl(const KivMessage& message, const AddressResolver& resolve) {
    const KivMediaInfo media = firstMediaInfo(message).value_or(KivMediaInfo());
    const bool showsCover = message.contentType() == ContentType::kImage && media.coverUrl;
    // An image with a cover uses the cover. Otherwise the media's own address is tried, and
    // without one the message text is taken as the address.
    return resolve(showsCover ? *media.coverUrl : media.url.value_or(message.text())).value_or(QString());
}

} // namespace quorvia
