#pragma once

#include "base/task.h"
#include "features/chat/data/cache/message_cache.h"
#include "features/chat/data/controller/connection/connection_keeper.h"
#include "features/chat/data/controller/state/chat_state.h"
#include "features/chat/data/im/im_packet.h"
#include "features/chat/data/im/outgoing_packets.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace quorvia {

struct HistoryPage;

/// Fills the open conversation from the store and from the IM server, one request at a time.
class HistoryLoader : public ChatService {
public:
    HistoryLoader(const ChatState& state, ConnectionKeeper& connection);

    /// Shows what is stored of the conversation that was just opened, then asks the server.
    Task<> openHistory();
    /// Connects first if need be. Unless forced, a list that is known to be current is left alone.
    void requestWhenReady(bool force);
    void requestInitial(bool force);
    /// A forced request in a moment, if the conversation is still open by then.
    Task<> reloadLater(KivChat chat);
    void retry();
    void resetPendingRequest();
    /// The visible messages may have a gap behind them, so the next request is for the newest page.
    void requireTailResync() {
        _tailResyncPending = true;
        _newestPageIn = false;
    }

    /// Such a page replaces the visible messages.
    [[nodiscard]] bool awaitsNewestPage() const;

    [[nodiscard]] bool loadingOlder() const { return _loadingOlder; }
    [[nodiscard]] bool canLoadOlder() const;
    void loadOlder();

    /// Nothing is sent before the first page has come, where it would have no place.
    [[nodiscard]] bool blocksSend() const;

    /// Pages forward from the server id `sinceMid` ("0": from the first message) up to the newest, merging what comes,
    /// once the newest page is in, which it asks for when nothing else does, no other request is under way and the
    /// socket is connected. Answers true once the newest message has come, false when the server did not answer a
    /// page of it in time or the conversation was left; a lost
    /// connection only delays it. Callers share one run, which goes back as far as the earliest of them asks.
    Task<bool> pageForwardSince(QString sinceMid);
    /// Called whenever a request of that run goes out.
    std::function<void()> onForwardCheckSent;

    void handleResponse(const ImPacket& packet);

private:
    struct ForwardCheck {
        /// Where the next page starts.
        QString since;
        Completer<bool> reached;
    };

    Task<bool> _restore(KivChat chat, int generation);
    /// Once writes work again, for a conversation whose stored messages could not be read at its opening.
    Task<> _readStoredAgain(KivChat chat, int generation);
    /// For a restore that came after the server's page, which knows nothing of them.
    void _keepFailedMessages(const QList<KivMessage>& stored);
    Task<> _connectAndRequest(bool force);
    Task<> _loadOlder(KivChat chat, int generation);
    void _requestOlder(int generation);
    /// Does nothing while the view is hidden or another request is pending. Answers whether the request went out.
    bool _request(HistoryRequest request);
    void _timeOut();
    [[nodiscard]] bool _strandedRowsDropped() const;
    [[nodiscard]] bool _isCurrent(int generation) const;

    void _startOver(const HistoryPage& page);
    void _applyPage(const HistoryPage& page, const HistoryRequest& request, bool forCheck);
    [[nodiscard]] QList<KivMessage> _readMessages(const HistoryPage& page, bool isNewest);
    /// To the visible messages, the store and the page's own messages, which it answers.
    void _settleByHiddenCopies(const HistoryPage& page);
    [[nodiscard]] QList<KivMessage> _applyOperations(const HistoryPage& page, QList<KivMessage> incoming);
    /// Answers whether the page brought anything.
    bool _merge(const HistoryRequest& request, const QList<KivMessage>& incoming);
    void _showMerged(bool wasNewestPage, const QString& serverLastMid);
    /// The check's next request, or else the request, or else a newest page when none is given.
    Task<> _requestNextTurn(std::optional<HistoryRequest> request, bool forCheck = false);
    void _advanceCheck();
    void _followCheck(const HistoryPage& page, const HistoryRequest& request);
    void _endCheck(bool reached);

    ConnectionKeeper& _connection;
    std::optional<HistoryRequest> _pending;
    SessionTimer _timeout{_context};
    bool _loadingOlder = false;
    bool _tailResyncPending = false;
    QString _revision;
    QString _cacheEpoch;
    /// Set by a newest page that did not reach back to the stored rows, until a write of the sync state drops them.
    std::optional<StrandedRows> _stranded;
    /// The open conversation's last write of the sync state that had stranded rows to drop first. Until one succeeds,
    /// its older pages come from the server, not the store.
    Task<> _strandedDropped = Task<>::ready();
    /// The tombstones that the pages of this visit brought, until the store is known to have taken each: a stored
    /// revision must not pass an operation that the stored rows never had.
    std::vector<Task<>> _operationWrites;
    std::optional<ForwardCheck> _check;
    /// The pending request is the check's.
    bool _checkPending = false;
    /// A newest page has come since the conversation was opened, started over or connected again.
    bool _newestPageIn = false;
    /// Requests that wait for the next turn, which nothing may overtake.
    int _continuations = 0;
};

} // namespace quorvia
