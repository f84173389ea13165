/*
 * Caches the settings of one-to-one peers by uid and reloads them when they are forced or no
 * longer fresh. A preload either answers from the cache or goes through the peer's single flight,
 * which runs the five requests of one load together. The load writes the snapshot map that the
 * plain getters read, so these show whatever was loaded last, however old. Forgetting a peer
 * clears both maps, and a running load takes the missing flight entry as the sign not to store its
 * result.
 */
#include "features/chat/data/controller/people/peer_settings.h"

#include "core/diagnostics/traced_action.h"
#include "features/chat/data/chat_repository.h"

namespace quorvia {
namespace {

constexpr Duration kFreshFor = 120s;

// Turns the failure of an optional request into a default value, so that it does not fail the
// whole load it is awaited with. Just exceptions derived from std::exception are replaced.
template <class T>
Task<T> orFallback(Task<T> request, T fallback) {
    try {
        co_return co_await request;
    } catch (const std::exception&) {
        co_return fallback;
    }
}

} // namespace

PeerSettings::Snapshot PeerSettings::snapshotOf(const KivChat& chat) const {
    return _find(peerUidOf(chat));
}

Task<PeerSettings::Snapshot> PeerSettings::preload(const KivChat& chat, bool force) {
    const QString uid = peerUidOf(chat);
    const Snapshot cached = _find(uid);
    // An empty uid never starts a load and gets an empty snapshot. Otherwise age decides: a
    // snapshot loaded 119 seconds ago is returned as it is, one of 120 seconds is loaded again.
    // Force skips the age test, not the single flight.
    if (uid.isEmpty() || (!force && cached && _context.clock().now() - cached->loadedAt < kFreshFor)) {
        return Task<Snapshot>::ready(cached);
    }
    // The index creates the flight entry on first use; _load later looks for this entry before it
    // stores anything.
    return _loads[uid].run([this, &uid] { return _load(uid); });
}

void PeerSettings::forget(const QString& uid) {
    // Both removals are needed: with the flight entry left in place, a load under way would put
    // the snapshot back.
    _snapshots.remove(uid);
    _loads.erase(uid);
}

QString PeerSettings::chatNotice(const KivChat& chat) const {
    if (chat.isGroup()) {
        return {};
    }
    // A notice in the conversation's own raw map wins over the loaded one, and the snapshot is
    // used without an age check or a reload.
    const Snapshot snapshot = snapshotOf(chat);
    return firstText(chat.raw(), {"peer_chat_notice", "peerChatNotice", "adminPeerNotice"},
                     snapshot ? trim(snapshot->chatNotice) : QString());
}

PeerSettings::Snapshot PeerSettings::_find(const QString& uid) const {
    const auto found = _snapshots.constFind(uid);
    return found == _snapshots.cend() ? Snapshot() : *found;
}

// Takes the uid by value, so the coroutine keeps its own copy when preload's local is gone.
Task<PeerSettings::Snapshot> PeerSettings::_load(QString uid) {
    const TracedAction action(u"peer.settings_preload"_s, u"user"_s, {.targetId = uid, .page = u"chat_peer"_s});
    FriendApi& friends = _context.repository()->friends();
    try {
        // Profile and labels have no fallback, so a failure of either fails the load; the other
        // three become false, an empty object or an empty text.
        const auto [profile, labels, invisible, onlineStatus, notice] = co_await whenAll(
            friends.userProfile(uid), friends.friendLabels(), orFallback(friends.onlineInvisibleInfo(uid), false),
            orFallback(friends.friendOnlineStatus(uid), Json::object()),
            orFallback(friends.peerChatNotice(uid), QString()));
        const KivPeerSettingsSnapshot snapshot{.profile = profile,
                                               .labels = labels,
                                               .invisible = invisible,
                                               .onlineStatus = onlineStatus,
                                               .chatNotice = notice,
                                               .loadedAt = _context.clock().now()};
        // A peer who was forgotten meanwhile stays so.
        if (_loads.contains(uid)) {
            _snapshots.insert(uid, snapshot);
        }
        action.finish({.details = Json::object({{"elapsedMs", action.elapsedMs()},
                                                {"labelCount", labels.size()},
                                                {"hasNotice", !notice.isEmpty()}})});
        // The caller gets the fresh snapshot even if the peer was forgotten and nothing was
        // stored.
        co_return snapshot;
    } catch (const std::exception& failure) {
        action.fail(failure, Json::object({{"elapsedMs", action.elapsedMs()}}));
        // The old snapshot keeps its old load time, so a stale one is tried again at the next
        // preload. Without an earlier load the answer is empty.
        co_return _find(uid);
    }
}

} // namespace quorvia
