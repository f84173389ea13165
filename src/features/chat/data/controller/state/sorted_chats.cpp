/*
 * Keeps conversations in display order, with one index by link, another by counterpart and a
 * running unread sum. Changes end in `assign` or `insert`, which bring all of these into step and
 * raise the revision; `replace` takes the old entry out first.
 */
#include "features/chat/data/controller/state/sorted_chats.h"

#include "base/stable_sort.h"
#include "features/chat/data/controller/rules/chat_identity.h"
#include "features/chat/domain/json_readers.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

namespace quorvia {
namespace {

// The searches in `insert` and `replace` rely on this order, so a listed conversation may change
// only through `replace` or `assign`.
bool comesBefore(const KivChat& left, const KivChat& right) {
    if (chatIsPinned(left) != chatIsPinned(right)) {
        return chatIsPinned(left);
    }
    if (left.sortRank() != right.sortRank()) {
        return left.sortRank() > right.sortRank();
    }
    return left.name() != right.name() ? left.name() > right.name() : intValue(left.id()) > intValue(right.id());
}

QString counterpartOf(const KivChat& chat) {
    return (chat.isGroup() ? chat.groupid() : chat.peerUid()).value_or(QString());
}

qint64 countedUnread(const KivChat& chat) {
    return chatIsMuted(chat) ? 0 : chat.unread();
}

// Several conversations can share a key, an empty one for instance, so `sameChat` decides among
// them.
std::optional<KivChat> findSame(const QMultiHash<QString, KivChat>& index, const QString& key, const KivChat& chat) {
    const auto [first, last] = index.equal_range(key);
    const auto found = std::find_if(first, last, [&chat](const KivChat& entry) { return sameChat(entry, chat); });
    return found == last ? std::nullopt : std::optional(*found);
}

} // namespace

std::optional<KivChat> SortedChats::find(const KivChat& chat) const {
    const std::optional<KivChat> byLink = findSame(_byLink, chatlinkidOf(chat), chat);
    return byLink ? byLink : findSame(_byCounterpart, counterpartOf(chat), chat);
}

std::optional<KivChat> SortedChats::findByLink(const QString& chatlinkid) const {
    const auto found = _byLink.constFind(chatlinkid);
    // Conversations without a link are indexed under the empty key, and an empty argument must not
    // find one of them.
    return chatlinkid.isEmpty() || found == _byLink.cend() ? std::nullopt : std::optional(*found);
}

void SortedChats::assign(QList<KivChat> chats) {
    _items = std::move(chats);
    stableSort(_items, comesBefore);
    _byLink.clear();
    _byCounterpart.clear();
    _unreadSum = 0;
    for (const KivChat& chat : items()) {
        _index(chat);
    }
    ++_revision;
}

void SortedChats::insert(const KivChat& chat) {
    _items.insert(std::ranges::lower_bound(items(), chat, comesBefore) - _items.cbegin(), chat);
    _index(chat);
    ++_revision;
}

// `entry` must equal the listed conversation in full, as `find` returns it. A changed copy would
// be searched for in the wrong place and take the wrong count off the sum.
void SortedChats::replace(const KivChat& entry, const KivChat& chat) {
    const auto equals = std::ranges::equal_range(items(), entry, comesBefore);
    _unindex(entry);
    // The range holds all that tie in the order; equality picks the one meant.
    _items.removeAt(std::ranges::find(equals, entry) - _items.cbegin());
    insert(chat);
}

void SortedChats::removeWhere(const std::function<bool(const KivChat&)>& matches) {
    // Works on a copy, so that without a match the revision stays as it was.
    if (QList<KivChat> kept = _items; kept.removeIf(matches) > 0) {
        assign(std::move(kept));
    }
}

void SortedChats::_index(const KivChat& chat) {
    _byLink.insert(chatlinkidOf(chat), chat);
    _byCounterpart.insert(counterpartOf(chat), chat);
    _unreadSum += countedUnread(chat);
}

void SortedChats::_unindex(const KivChat& chat) {
    // Removes by key and value, since others may share the key.
    _byLink.remove(chatlinkidOf(chat), chat);
    _byCounterpart.remove(counterpartOf(chat), chat);
    _unreadSum -= countedUnread(chat);
}

} // namespace quorvia
