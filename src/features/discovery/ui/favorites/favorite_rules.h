#pragma once

#include "features/chat/domain/message/favorite.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

/// The favorites screens' rules and texts, which need no widget.
namespace quorvia {

/// Makes a media address absolute; none when there is no usable one.
using AddressResolver = std::function<std::optional<QString>(const QString&)>;

/// What tells one favorite from another across the server's list and the cache.
[[nodiscard]] QString favoriteMergeKey(const KivFavorite& favorite);
void sortNewestFirst(QList<KivFavorite>& favorites);

/// The newest 200 of the server's first page and the cache, the server's copy winning. A page that is not full is
/// the server's whole list, so a cached entry of the server's that it lacks was removed elsewhere and is dropped.
[[nodiscard]] QList<KivFavorite> mergeFavorites(const QList<KivFavorite>& serverPage, const QList<KivFavorite>& cached);

/// "2026-03-05 09:07", in the zone in which the time was written.
[[nodiscard]] QString favoriteTimeText(const IsoTime& time);
[[nodiscard]] QString favoriteTitle(const KivFavorite& favorite);

enum class FavoriteSender { shown, hidden };
/// The conversation, the sender, the time, and whether it is kept only here.
[[nodiscard]] QString favoriteOriginText(const KivFavorite& favorite, FavoriteSender sender);

/// The message's text, else its content written out as "{key: value, key: value}".
[[nodiscard]] QString favoriteBodyText(const KivMessage& message);
/// The absolute address of an image's cover or of other media; empty when there is none.
[[nodiscard]] QString favoriteMediaUrl(const KivMessage& message, const AddressResolver& resolve);

} // namespace quorvia
