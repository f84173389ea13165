/*
 * Keeps the conversation list in step with the server: a cached snapshot can fill it before the
 * server has answered, a refresh brings it up to date, and further pages extend it. Refresh asks
 * for the first page under the version already held; where the server lacks that endpoint, the
 * loader switches to fetching the whole home at once and stays with that. Paging rests on
 * _nextOffset and _hasMore, which must be set again whenever a load changes the list.
 * Invalidations are gathered behind a short timer and wait while the app is in the background.
 * Mute, pin and delete change the list only after the server's request has succeeded.
 */
#include "features/chat/data/controller/home/home_loader.h"

#include "base/async.h"
#include "base/text.h"
#include "core/diagnostics/kiv_operation_log.h"
#include "core/diagnostics/traced_action.h"
#include "core/network/api_exception.h"
#include "features/chat/data/chat_repository.h"
#include "features/chat/data/controller/rules/back_off.h"
#include "features/chat/data/controller/rules/chat_identity.h"
#include "features/chat/domain/json_readers.h"

#include <algorithm>
#include <exception>
#include <optional>

namespace quorvia {
namespace {

// The pointer cast gives null for failures of other types, so a dropped connection, for example,
// does not count as a missing endpoint and does not switch the loading mode.
bool lacksEndpoint(const std::exception& failure) {
    const auto* api = dynamic_cast<const ApiException*>(&failure);
    return api && isMissingEndpoint(*api);
}

Task<> ignoringFailure(Task<> task) {
    task.ignoreFailure();
    return settled(task);
}

TracedAction sessionAction(const QString& name, const KivChat& chat, ActionStart start) {
    start.targetId = chatlinkidOf(chat);
    return {u"sessions."_s + name, chatTargetType(chat), start};
}

int switchValue(bool on) {
    return on ? GroupSwitch::kOn : GroupSwitch::kOff;
}

} // namespace

Task<> HomeLoader::restoreSnapshot() {
    try {
        const std::optional<ChatHomeSnapshot> snapshot =
            co_await _context.repository()->homeCache().cachedHomePreview(_context.userId());
        // Checked after the await, because a refresh may have finished while the cache was being
        // read, and its list is newer than the snapshot.
        if (!snapshot || _status.loadedFromServer) {
            co_return;
        }
        // The snapshot holds no directory, so it cannot vouch for one.
        _list.mergeChats(snapshot->bundle.chats);
        _list.metadata().version = snapshot->conversationVersion;
        _list.metadata().serverTotal = snapshot->conversationTotal;
        _list.setServerUnreadTotal(snapshot->totalUnread);
        // The time of the snapshot, not of the restore, so that needsReconcile judges the age of
        // the data itself.
        _status.listTimeMs = snapshot->cachedAt;
        _pageFromListEnd();
        _context.notify();
    } catch (const std::exception&) {
        // The list then comes with the first reconcile.
    }
}

Task<> HomeLoader::refresh() {
    return ignoringFailure(refreshOrFail());
}

// Once the context is disposed this gives a finished task, not a failure. Otherwise the run goes
// through _refreshing, which _reloadInvalidated looks at to wait for a refresh under way.
Task<> HomeLoader::refreshOrFail() {
    return _context.isDisposed() ? Task<>::ready() : _refreshing.run([this] { return _refresh(); });
}

Task<> HomeLoader::_refresh() {
    _status.refreshing = true;
    _banner.clearRecoverableError();
    _context.notify();
    // Covers both ways out, the co_return after a load and the rethrow at the end, so neither
    // leaves the flag set.
    const Finally idle(this, [this] {
        _status.refreshing = false;
        _context.notify();
    });

    // C++ forbids co_await inside a catch handler, so the failure is kept here and the cached
    // fallback runs after the block.
    std::exception_ptr failed;
    try {
        // False from the first page means only that the endpoint is missing. Other failures throw
        // past this line, so a passing error does not start the heavier full load.
        if (_fullHomeMode || !co_await _loadFirstPage()) {
            co_await _loadFullHome();
        }
        co_await reloadFriendApplyCount();
        _banner.clear();
        co_return;
    } catch (const std::exception& failure) {
        _banner.report(failure);
        failed = std::current_exception();
    }
    if (_fullHomeMode && _list.chats().isEmpty()) {
        // A failed cache read must not take the place of the server's failure, which is what the
        // caller gets below even when cached chats were found.
        co_await ignoringFailure(_fallBackToCachedHome());
    }
    std::rethrow_exception(failed);
}

Task<bool> HomeLoader::_loadFirstPage() {
    ChatConversationPage page;
    try {
        page = co_await _context.repository()->conversations().loadConversationPage(0, _list.metadata().version);
    } catch (const std::exception& failure) {
        if (!lacksEndpoint(failure)) {
            throw;
        }
        co_return false;
    }
    _list.metadata().serverTotal = page.total;
    if (page.unchanged) {
        _list.metadata().version = firstText({page.version, _list.metadata().version});
        // The rows held stay, perhaps from several pages, so paging goes on from their end and not
        // from the end of a first page.
        _pageFromListEnd();
    } else {
        _list.replaceChats(page.items);
        _list.metadata().version = page.version;
        _nextOffset = page.offset + page.items.size();
        _hasMore = page.hasMore;
    }
    _applyUnreadSummary(page);
    _markLoadedFromServer();
    _list.cacheSnapshot();
    // Failed notices keep the old ones and do not throw, so they cannot undo the page that is
    // already in.
    co_await _reloadNotices();
    co_return true;
}

Task<> HomeLoader::_loadFullHome() {
    // Set before the load, so that if it fails, _refresh sees the mode and can fall back to the
    // cached home.
    _fullHomeMode = true;
    // Started before the home data is awaited, so the two requests overlap.
    const Task<> notices = _reloadNotices();
    const ChatBundle bundle = co_await _context.repository()->loadHomeData(_context.userId());
    _list.applyHomeBundle(bundle);
    _list.metadata().directoryLoaded = bundle.directoryLoaded;
    // Everything came at once, so the total is the number held: with 80 chats the next offset is
    // 80, 80 < 80 is false, and no further page is offered.
    _list.metadata().serverTotal = _list.chats().size();
    _list.setServerUnreadTotal(std::nullopt);
    _pageFromListEnd();
    _markLoadedFromServer();
    co_await notices;
}

Task<> HomeLoader::_fallBackToCachedHome() {
    if (const std::optional<ChatBundle> cached =
            co_await _context.repository()->homeCache().cachedHomeData(_context.userId())) {
        _list.mergeChats(cached->chats);
    }
}

Task<> HomeLoader::_reloadNotices() {
    try {
        _systemNotices = co_await _context.repository()->conversations().loadSystemNotices();
    } catch (const std::exception&) {
        // The current notices stay.
    }
}

// _friendApplyCount goes up and down, while _friendRequestsTold only goes up here: it marks
// whether a push came in while a count was being read.
void HomeLoader::countFriendRequest() {
    ++_friendApplyCount;
    ++_friendRequestsTold;
}

void HomeLoader::countFriendRequestAnswered() {
    _friendApplyCount = std::max<qint64>(_friendApplyCount - 1, 0);
}

// toldBefore is _friendRequestsTold as it stood when the read began. If it was 3 and a push made
// it 4 meanwhile, the count may or may not include that request, so it is dropped and read again.
// This repeats until a read passes with no push in between.
Task<> HomeLoader::takeFriendApplyCount(qint64 count, quint64 toldBefore) {
    if (toldBefore != _friendRequestsTold) {
        // The server stores a request before it pushes it, so a read that starts now counts it.
        co_await reloadFriendApplyCount();
        co_return;
    }
    _friendApplyCount = count;
}

Task<> HomeLoader::reloadFriendApplyCount() {
    // Must be taken before the await, or a push during the read would go unnoticed.
    const quint64 told = _friendRequestsTold;
    qint64 count = 0;
    try {
        count = co_await _context.repository()->friends().friendApplyCount();
    } catch (const std::exception&) {
        // The current count stays.
        co_return;
    }
    co_await takeFriendApplyCount(count, told);
}

// The list and serverTotal must both be set before this is called. With 60 chats held of 200, the
// next page starts at 60 and there is more to load.
void HomeLoader::_pageFromListEnd() {
    _nextOffset = _list.chats().size();
    _hasMore = _nextOffset < _list.metadata().serverTotal;
}

// A page that still lists a retired chat discards the server's total, even when it brings one. A
// page without a total leaves the current one alone.
void HomeLoader::_applyUnreadSummary(const ChatConversationPage& page) {
    if (std::ranges::any_of(page.items, [this](const KivChat& chat) { return _list.isRetired(chat); })) {
        _list.setServerUnreadTotal(std::nullopt);
    } else if (page.unreadTotal) {
        _list.setServerUnreadTotal(page.unreadTotal);
    }
}

void HomeLoader::_markLoadedFromServer() {
    _status.loadedFromServer = true;
    _status.listTimeMs = _context.clock().nowMs();
}

void HomeLoader::loadMore() {
    if (canLoadMore() && !_context.isDisposed()) {
        _loadMore();
    }
}

Task<> HomeLoader::_loadMore() {
    // The version that _nextOffset belongs to, kept because the metadata may change while the page
    // is on its way.
    const QString version = _list.metadata().version;
    _status.loadingMore = true;
    _context.notify();
    try {
        const ChatConversationPage page =
            co_await _context.repository()->conversations().loadConversationPage(_nextOffset);
        if (!version.isEmpty() && !page.version.isEmpty() && version != page.version) {
            // The list changed on the server, so the offset no longer means anything.
            _hasMore = false;
            _nextOffset = 0;
            refresh();
        } else {
            _list.mergeChats(page.items);
            _list.metadata().version = firstText({page.version, _list.metadata().version});
            _list.metadata().serverTotal = page.total;
            _nextOffset = page.offset + page.items.size();
            // An empty page would leave the offset where it is, and the same request could repeat
            // without end, so it ends the paging whatever the server says.
            _hasMore = page.hasMore && !page.items.isEmpty();
            _applyUnreadSummary(page);
            _list.cacheSnapshot();
            _banner.clear();
        }
    } catch (const std::exception& failure) {
        if (lacksEndpoint(failure)) {
            // No error is shown: the next refresh goes straight to the full home.
            _fullHomeMode = true;
        } else {
            _banner.report(failure);
        }
    }
    _status.loadingMore = false;
    _context.notify();
}

Task<> HomeLoader::ensureDirectoryLoaded(bool force) {
    if (_context.isDisposed() || (_list.metadata().directoryLoaded && !force)) {
        return Task<>::ready();
    }
    return _loadingDirectory.run([this] { return _loadDirectory(); });
}

Task<> HomeLoader::_loadDirectory() {
    _status.directoryLoading = true;
    _status.directoryError.reset();
    _context.notify();
    try {
        const ChatDirectory directory =
            co_await _context.repository()->conversations().loadHomeDirectory(_context.userId());
        _list.setContacts(directory.contacts);
        _list.setGroups(directory.groups);
        _list.metadata().directoryLoaded = true;
        // Needs the contacts and groups set above, and comes before the snapshot so that the
        // cached list includes its effect.
        _list.applyDirectoryProfiles();
        _list.cacheSnapshot();
    } catch (const std::exception& failure) {
        // The failure goes to the status and is not thrown. directoryLoaded keeps its value, so
        // after a failed first load the next call tries again.
        _status.directoryError = errorText(failure);
    }
    _status.directoryLoading = false;
    _context.notify();
}

bool HomeLoader::needsReconcile() const {
    return _list.chats().isEmpty() || desktopHomeSnapshotNeedsReconcile(_status.listTimeMs, _context.clock().nowMs());
}

void HomeLoader::requestBackgroundRefresh(const QString& reason) {
    if (_list.chats().isEmpty()) {
        refresh();
    } else if (!_backgroundTimer.isActive()) {
        // Requests during the five seconds share this one timer, and the reason logged is that of
        // the first. Whether a refresh is needed is decided when it fires, since another one may
        // have brought the list up to date by then.
        _backgroundTimer.start(5s, [this, reason] {
            if (needsReconcile()) {
                refresh();
                return;
            }
            KivOperationLog::record(
                u"cache"_s, u"desktop_background_home_refresh_skipped"_s,
                {.details = Json::object(
                     {{"reason", reason}, {"chatCount", _list.chats().size()}, {"cachedAtMs", _status.listTimeMs}})});
        });
    }
}

void HomeLoader::invalidateBusinessHome() {
    _invalidated = true;
    resumeInvalidation();
}

// Does nothing in the background or during a reload, but _invalidated stays set, so a later call
// picks the change up. A burst of changes within 200 ms leads to one reload.
void HomeLoader::resumeInvalidation() {
    if (_invalidated && !_context.inBackground() && !_reloadingInvalidated && !_invalidationTimer.isActive()) {
        _invalidationTimer.start(200ms, [this] { _reloadInvalidated(); });
    }
}

Task<> HomeLoader::_reloadInvalidated() {
    _reloadingInvalidated = true;
    // A refresh that is running may have been answered before the change.
    co_await settled(_refreshing.running().value_or(Task<>::ready()));
    // Asked again because the app may have gone to the background during the wait; the flag then
    // stays set for later.
    if (!_context.inBackground()) {
        // Cleared before the refresh, not after, so that a change reported while it runs sets the
        // flag again and gets a round of its own.
        _invalidated = false;
        co_await refresh();
        if (_list.metadata().directoryLoaded) {
            co_await ensureDirectoryLoaded(true);
        }
    }
    // Must be cleared first, as resumeInvalidation starts nothing while it is set.
    _reloadingInvalidated = false;
    resumeInvalidation();
}

Task<> HomeLoader::setChatMuted(KivChat chat, bool muted) {
    // Both spellings of the key are written, so that neither is left with the old value.
    const Json updates = Json::object({{"msgfreeflag", switchValue(muted)}, {"msgFreeFlag", switchValue(muted)}});
    return traced(
        sessionAction(muted ? u"mute"_s : u"unmute"_s, chat,
                      {.stateBefore = Json::object({{"muted", chatIsMuted(chat)}})}),
        [&] {
            return _changeSetting(chat, _context.repository()->conversations().updateChatMuted(chat, muted), updates);
        },
        [muted] { return ActionFinish{.stateAfter = Json::object({{"muted", muted}})}; });
}

Task<> HomeLoader::setChatPinned(KivChat chat, bool pinned) {
    const Json updates = Json::object({{"topflag", switchValue(pinned)}, {"topFlag", switchValue(pinned)}});
    return traced(
        sessionAction(pinned ? u"pin"_s : u"unpin"_s, chat,
                      {.stateBefore = Json::object({{"pinned", chatIsPinned(chat)}})}),
        [&] {
            return _changeSetting(chat, _context.repository()->conversations().updateChatPinned(chat, pinned), updates);
        },
        [pinned] { return ActionFinish{.stateAfter = Json::object({{"pinned", pinned}})}; });
}

// The arguments are copies, so they live in the coroutine's own frame while the request is
// awaited. If it fails, the exception leaves before the list is touched.
Task<> HomeLoader::_changeSetting(KivChat chat, Task<> request, Json rawUpdates) {
    co_await request;
    _list.update(chat, {.rawUpdates = rawUpdates});
    _context.notify();
}

Task<> HomeLoader::deleteChatSession(KivChat chat, bool deleteHistory) {
    return traced(sessionAction(u"delete"_s, chat, {.details = Json::object({{"deleteHistory", deleteHistory}})}),
                  [&] { return _deleteChat(chat, deleteHistory); });
}

// A delete that the server refuses throws at the first await, leaving the list and the stored
// history as they were.
Task<> HomeLoader::_deleteChat(KivChat chat, bool deleteHistory) {
    // What the server sent until it was asked is cleared there, even what has yet to arrive here.
    const Duration asked = _context.clock().elapsed();
    co_await _context.repository()->conversations().deleteChatSession(chat, deleteHistory);
    _list.removeChats([&chat](const KivChat& entry) { return sameChat(entry, chat); });
    _list.cacheSnapshot();
    // Started before listeners are notified but awaited after, so the chat leaves the list without
    // waiting for the store.
    const Task<> cleared = deleteHistory ? _open.clearHistory(chat, asked) : Task<>::ready();
    _context.notify();
    try {
        co_await cleared;
    } catch (const std::exception&) {
        // The server has deleted it, the user has been told that the store refused the write, and the conversation
        // clears it again once the store takes writes: the delete itself is done.
    }
}

} // namespace quorvia
