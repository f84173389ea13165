#pragma once

#include "base/async.h"
#include "base/task.h"
#include "features/chat/data/controller/state/chat_state.h"
#include "features/chat/domain/conversation/system_notice.h"

#include <QList>
#include <QString>

#include <optional>

namespace quorvia {

struct ChatConversationPage;

/// Keeps the conversation list, the directory and the notices in step with the server.
class HomeLoader : public ChatService {
public:
    struct Status {
        bool refreshing = false;
        bool loadingMore = false;
        bool directoryLoading = false;
        std::optional<QString> directoryError;
        /// In this session, as opposed to restored from the snapshot.
        bool loadedFromServer = false;
        /// When the shown list was produced; 0 while there is none.
        qint64 listTimeMs = 0;
    };

    explicit HomeLoader(const ChatState& state) : ChatService(state) {}

    [[nodiscard]] const Status& status() const { return _status; }
    [[nodiscard]] const QList<KivSystemNotice>& systemNotices() const { return _systemNotices; }
    [[nodiscard]] qint64 friendApplyCount() const { return _friendApplyCount; }
    /// A push told of a new request.
    void countFriendRequest();
    /// A request was accepted or ignored here.
    void countFriendRequestAnswered();
    /// How many requests pushes have told of; a read of the server's count takes it before it asks.
    [[nodiscard]] quint64 friendRequestsTold() const { return _friendRequestsTold; }
    /// Takes the count that a read of the server answered. When a push has told of a request since the read took
    /// `toldBefore`, the answer may predate that request, so the count is read again. It does not notify.
    Task<> takeFriendApplyCount(qint64 count, quint64 toldBefore);
    /// Keeps the count when the request fails. It does not notify.
    Task<> reloadFriendApplyCount();

    /// Shows the list of the last session. Never fails.
    Task<> restoreSnapshot();

    /// Single flight. A failure goes to the banner, not to the caller.
    Task<> refresh();
    /// The same, but the caller gets the failure too.
    Task<> refreshOrFail();
    [[nodiscard]] bool needsReconcile() const;
    /// Refreshes a little later, unless the shown list is fresh.
    void requestBackgroundRefresh(const QString& reason);
    /// The list and the directory are known to be stale, and are reloaded as soon as the client is in front.
    void invalidateBusinessHome();
    void resumeInvalidation();

    [[nodiscard]] bool canLoadMore() const { return !_fullHomeMode && _hasMore && !_status.loadingMore; }
    void loadMore();
    /// A failure goes to `Status::directoryError`.
    Task<> ensureDirectoryLoaded(bool force = false);

    Task<> setChatMuted(KivChat chat, bool muted);
    Task<> setChatPinned(KivChat chat, bool pinned);
    Task<> deleteChatSession(KivChat chat, bool deleteHistory);

private:
    Task<> _refresh();
    /// False when the server has no paged index.
    Task<bool> _loadFirstPage();
    Task<> _loadFullHome();
    Task<> _fallBackToCachedHome();
    Task<> _reloadNotices();
    Task<> _loadMore();
    Task<> _loadDirectory();
    Task<> _reloadInvalidated();
    Task<> _changeSetting(KivChat chat, Task<> request, Json rawUpdates);
    Task<> _deleteChat(KivChat chat, bool deleteHistory);
    void _pageFromListEnd();
    void _applyUnreadSummary(const ChatConversationPage& page);
    void _markLoadedFromServer();

    Status _status;
    QList<KivSystemNotice> _systemNotices;
    qint64 _friendApplyCount = 0;
    quint64 _friendRequestsTold = 0;
    bool _fullHomeMode = false;
    bool _hasMore = false;
    qint64 _nextOffset = 0;
    SingleFlight<> _refreshing;
    SingleFlight<> _loadingDirectory;
    SessionTimer _backgroundTimer{_context};
    bool _invalidated = false;
    bool _reloadingInvalidated = false;
    SessionTimer _invalidationTimer{_context};
};

} // namespace quorvia
