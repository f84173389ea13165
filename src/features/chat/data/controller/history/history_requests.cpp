#include "base/async.h"
#include "base/text.h"
#include "core/diagnostics/kiv_operation_log.h"
#include "core/network/api_errors.h"
#include "features/chat/data/cache/local_write_alarm.h"
#include "features/chat/data/chat_repository.h"
#include "features/chat/data/controller/history/history_loader.h"
#include "features/chat/data/controller/rules/chat_identity.h"
#include "features/chat/data/controller/rules/delivery_state.h"
#include "features/chat/data/controller/rules/message_list.h"
#include "features/chat/data/controller/rules/message_merge.h"
#include "features/chat/data/controller/rules/server_texts.h"
#include "features/chat/data/im/kiv_im_client.h"
#include "features/chat/data/store/chat_message_store.h"
#include "features/chat/domain/json_readers.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <utility>

namespace quorvia {
namespace {

constexpr std::chrono::milliseconds kRestoreDeadline = 120ms;
constexpr Duration kRequestTimeout = 8s;

void recordFailure(const QString& action, const std::exception& failure, const QString& chatlinkid) {
    KivOperationLog::record(u"cache"_s, action,
                            {.result = u"error"_s, .message = errorText(failure), .chatlinkid = chatlinkid});
}

/// Answers the default value in place of a failure, which it logs.
template <class T>
Task<T> orDefault(Task<T> task, QString action, QString chatlinkid) {
    try {
        co_return co_await task;
    } catch (const std::exception& failure) {
        recordFailure(action, failure, chatlinkid);
    }
    co_return T();
}

/// Answers nothing in place of a failure, which it logs.
template <class T>
Task<std::optional<T>> orNothing(Task<T> task, QString action, QString chatlinkid) {
    try {
        co_return co_await task;
    } catch (const std::exception& failure) {
        recordFailure(action, failure, chatlinkid);
    }
    co_return std::nullopt;
}

/// Takes out the tips that older versions stored, and answers their local ids.
QStringList takeTransientTips(QList<KivMessage>& messages) {
    QStringList localIds;
    for (const KivMessage& message : std::as_const(messages)) {
        if (isTransientLocalTip(message)) {
            localIds.append(message.localId());
        }
    }
    messages.removeIf(isTransientLocalTip);
    return localIds;
}

/// Rows that were stored before the server's copy settled them, and failed texts where they were typed.
QList<KivMessage> asShown(QList<KivMessage> stored) {
    MessageList shown(std::move(stored));
    shown.settleByClientId();
    return withFailedMessagesInPlace(shown.items());
}

/// Older pages go on from the oldest message that the server numbered: a failed text may stand above it by its
/// time, though it is stored after every numbered one.
const KivMessage& olderPagesAnchor(const QList<KivMessage>& messages) {
    const auto numbered =
        std::ranges::find_if(messages, [](const KivMessage& message) { return message.mid().has_value(); });
    return numbered == messages.end() ? messages.first() : *numbered;
}

} // namespace

HistoryLoader::HistoryLoader(const ChatState& state, ConnectionKeeper& connection)
    : ChatService(state), _connection(connection) {
    connect(&_open, &OpenConversation::leaving, this, [this] {
        resetPendingRequest();
        _endCheck(false);
        _tailResyncPending = false;
        _newestPageIn = false;
        // What the store kept stranded is the left conversation's: the next one's older pages may come from the store.
        _stranded.reset();
        _operationWrites.clear();
        _strandedDropped = Task<>::ready();
        _revision.clear();
        _cacheEpoch.clear();
    });
    connect(&_context.repository()->localWriteAlarm(), &LocalWriteAlarm::writable, this, [this] {
        if (!_context.isDisposed() && _open.chat() && _open.view().storedUnread) {
            _readStoredAgain(*_open.chat(), _open.generation());
        }
    });
}

Task<> HistoryLoader::openHistory() {
    const KivChat chat = *_open.chat();
    const int generation = _open.generation();
    bool restored = false;
    try {
        restored = co_await withTimeout(orDefault(_restore(chat, generation), u"history_restore"_s, chatlinkidOf(chat)),
                                        kRestoreDeadline, _context.clock());
    } catch (const TimeoutException&) {
        // The restore runs on, and may still fill the list.
        KivOperationLog::record(
            u"cache"_s, u"history_restore_deadline"_s,
            {.chatlinkid = chatlinkidOf(chat), .details = Json::object({{"deadlineMs", kRestoreDeadline.count()}})});
    }
    if (_isCurrent(generation)) {
        requestWhenReady(!restored && _open.messages().isEmpty());
    }
}

Task<bool> HistoryLoader::_restore(KivChat chat, int generation) {
    MessageCache& cache = _context.messageCache();
    const QString link = chatlinkidOf(chat);
    // A read does not wait for the writes before it, so the clear that the store had yet to take may follow it.
    const bool clearPendingBefore = _writeBehind.clearPending(chat);
    const bool receivedClearPendingBefore = _writeBehind.receivedClearPending(chat);
    const int receivedClearsBefore = _writeBehind.receivedClearsOf(chat);
    // The server's page may show, and the list be written, before the read returns.
    _open.view().storedReading = true;
    std::optional<QList<KivMessage>> read =
        co_await orNothing(cache.cachedMessages(chat, _context.userId()), u"message_restore"_s, link);
    ChatSyncState sync =
        co_await orDefault(cache.cachedSyncState(chat, _context.userId()), u"sync_state_restore"_s, link);
    if (!_isCurrent(generation)) {
        co_return false;
    }
    _open.view().storedReading = false;
    if (clearPendingBefore || _writeBehind.clearPending(chat)) {
        // The user cleared what the store held when the read began; it goes when the store takes the clear.
        co_return false;
    }
    if (!read) {
        // Such as on a full disk, where a fresh connection cannot set up its files. The store may hold failed texts
        // that the list lacks, which a write of the list must not take, and which are read again once writes work.
        _open.view().storedUnread = true;
        co_return false;
    }
    if (receivedClearPendingBefore || _writeBehind.receivedClearPending(chat) ||
        _writeBehind.receivedClearsOf(chat) != receivedClearsBefore) {
        // A clear made elsewhere that the store refused, or that came during the read: the rows and the state are read
        // as the store holds them once it has taken the clear.
        read->removeIf([this](const KivMessage& message) { return !isOwnUnsentMessage(message, _context.userId()); });
        sync = ChatSyncState();
    }
    QList<KivMessage> stored = _writeBehind.withRefusedChanges(chat, *std::move(read));
    orDefault(cache.deleteCachedMessagesByLocalIds(chat, takeTransientTips(stored), _context.userId()),
              u"stale_transient_tip_cleanup"_s, link);
    if (stored.isEmpty()) {
        co_return false;
    }
    if (!_open.messages().isEmpty() || _open.view().loaded) {
        _keepFailedMessages(stored);
        co_return false;
    }
    _open.setMessages(asShown(std::move(stored)));
    _open.setViewState(ChatHistoryViewState::cacheReady);
    _open.view().hasOlderMessages = sync.hasMoreOlder;
    _open.view().loaded = true;
    _revision = sync.revision;
    _cacheEpoch = sync.cacheEpoch;
    _tailResyncPending = true;
    _context.notify();
    co_return true;
}

Task<> HistoryLoader::_readStoredAgain(KivChat chat, int generation) {
    const std::optional<QList<KivMessage>> stored = co_await orNothing(
        _context.messageCache().cachedMessages(chat, _context.userId()), u"message_restore"_s, chatlinkidOf(chat));
    if (stored && _isCurrent(generation) && _open.view().storedUnread) {
        _open.view().storedUnread = false;
        _keepFailedMessages(_writeBehind.withRefusedChanges(chat, *stored));
    }
}

void HistoryLoader::_keepFailedMessages(const QList<KivMessage>& stored) {
    bool kept = false;
    for (const KivMessage& message : stored) {
        if (message.isLocal() && messageSendFailed(message) && !_open.findLocal(message.localId())) {
            _open.append(message);
            kept = true;
        }
    }
    if (kept) {
        _open.setMessages(withFailedMessagesInPlace(_open.messages()));
    }
    _open.publish();
}

void HistoryLoader::requestWhenReady(bool force) {
    if (!_open.view().visible) {
        return;
    }
    const bool connected = _context.im().isConnected();
    if (_open.messages().isEmpty() && (!connected || _open.view().state != ChatHistoryViewState::loadedEmpty)) {
        _open.setViewState(connected ? ChatHistoryViewState::loading : ChatHistoryViewState::offline);
        _context.notify();
    }
    if (connected) {
        requestInitial(force);
    } else {
        _connectAndRequest(force);
    }
}

Task<> HistoryLoader::_connectAndRequest(bool force) {
    const int generation = _open.generation();
    co_await _connection.connectIm();
    if (_isCurrent(generation) && _context.im().isConnected()) {
        requestInitial(force);
    }
}

void HistoryLoader::requestInitial(bool force) {
    if (_pending || !_open.chat()) {
        return;
    }
    const QString newestMid = _open.newestMid();
    if (_tailResyncPending || !_open.view().loaded || newestMid.isEmpty()) {
        _request({});
        return;
    }
    const QString listedRevision = firstText(_open.chat()->raw(), {"historyrevision", "historyRevision", "revision"});
    const bool isCurrent =
        lastMessageIdOf(*_open.chat()) == newestMid && (listedRevision.isEmpty() || listedRevision == _revision);
    if (force || !isCurrent) {
        _request({.endMid = newestMid, .forward = true});
    }
}

Task<> HistoryLoader::reloadLater(KivChat chat) {
    co_await _context.clock().delay(350ms);
    if (_open.isOpen(chat)) {
        requestWhenReady(true);
    }
}

void HistoryLoader::retry() {
    if (_open.chat()) {
        _open.setViewState(_context.im().isConnected() ? ChatHistoryViewState::loading : ChatHistoryViewState::offline);
        _context.notify();
        requestWhenReady(true);
    }
}

bool HistoryLoader::_request(HistoryRequest request) {
    if (!_open.view().visible || _pending) {
        return false;
    }
    if (_open.view().loaded) {
        // Those of an unanswered request may be older than the next page, and would stand before it with a gap.
        _open.view().earlyMessages = {};
    }
    request.knownRevision = _revision;
    request.cacheEpoch = _cacheEpoch;
    try {
        _context.im().requestMessages(imTargetOf(*_open.chat()), request);
        _pending = request;
        _timeout.start(kRequestTimeout, [this] { _timeOut(); });
        return true;
    } catch (const std::exception& failure) {
        resetPendingRequest();
        _open.setEmptyViewState(ChatHistoryViewState::error, userFacingNetworkError(failure));
        _banner.report(failure);
        _context.notify();
    }
    return false;
}

void HistoryLoader::_timeOut() {
    if (std::exchange(_checkPending, false)) {
        _endCheck(false);
    }
    resetPendingRequest();
    if (!_open.messages().isEmpty()) {
        // A list that holds only an echo shows no retry button, and would block sending for good.
        _open.setViewState(ChatHistoryViewState::cacheReady);
    } else if (_context.im().isConnected()) {
        _open.setViewState(ChatHistoryViewState::error, u"消息加载超时，请重试"_s);
    } else {
        _open.setViewState(ChatHistoryViewState::offline);
    }
    // A check that waited for the request that timed out goes on, but one that waited for the newest page has its
    // answer: the server did not give it in time.
    if (!_newestPageIn) {
        _endCheck(false);
    }
    _advanceCheck();
    _context.notify();
}

void HistoryLoader::resetPendingRequest() {
    // A check that a lost connection interrupted goes on once the newest page is in again.
    _checkPending = false;
    _pending.reset();
    _timeout.stop();
    _loadingOlder = false;
}

bool HistoryLoader::awaitsNewestPage() const {
    return !_open.view().loaded || (_pending && _pending->startMid.isEmpty() && _pending->endMid.isEmpty());
}

bool HistoryLoader::canLoadOlder() const {
    return _open.view().hasOlderMessages && !_loadingOlder && !_open.oldestMid().isEmpty();
}

void HistoryLoader::loadOlder() {
    if (canLoadOlder()) {
        const KivChat chat = *_open.chat();
        KivOperationLog::beginAction(u"chat.load_older_messages"_s, chatTargetType(chat),
                                     {.targetId = chatlinkidOf(chat)});
        _loadOlder(chat, _open.generation());
    }
}

Task<> HistoryLoader::_loadOlder(KivChat chat, int generation) {
    const KivMessage anchor = olderPagesAnchor(_open.messages());
    _loadingOlder = true;
    _context.notify();
    try {
        co_await settled(_strandedDropped);
        // Stored rows that no longer join on to the newest page, and that a full disk kept, are not joined on either.
        const QList<KivMessage> stored =
            !_strandedRowsDropped()
                ? QList<KivMessage>()
                : _writeBehind.withRefusedChanges(
                      chat, co_await _context.messageCache().cachedOlderMessages(chat, anchor, _context.userId()));
        if (!_isCurrent(generation)) {
            co_return;
        }
        // A newest page may have replaced the list meanwhile, and these would no longer join on to it.
        const bool joinsOn =
            !_open.messages().isEmpty() && olderPagesAnchor(_open.messages()).localId() == anchor.localId();
        if (const auto merged = joinsOn ? withOlderMessages(_open.messages(), stored) : std::nullopt) {
            _open.setMessages(*merged);
            _context.notify();
        }
        if (joinsOn && stored.size() < SqliteChatMessageStore::kPageSize) {
            co_await _connection.connectIm();
            _requestOlder(generation);
        }
    } catch (const std::exception& failure) {
        _banner.report(failure);
    }
    if (_isCurrent(generation)) {
        _loadingOlder = _pending && !_pending->startMid.isEmpty();
        _context.notify();
    }
}

void HistoryLoader::_requestOlder(int generation) {
    if (const QString oldestMid = _open.oldestMid();
        _isCurrent(generation) && !oldestMid.isEmpty() && _context.im().isConnected()) {
        _request({.startMid = oldestMid});
    }
}

bool HistoryLoader::blocksSend() const {
    return _open.chat() && _open.view().state == ChatHistoryViewState::loading && (_pending || !_open.view().loaded);
}

Task<bool> HistoryLoader::pageForwardSince(QString sinceMid) {
    if (!_check) {
        _check.emplace(ForwardCheck{.since = sinceMid});
    } else if (intValue(sinceMid) < intValue(_check->since)) {
        // Who asked before is answered by the same run, once it has come this far again.
        _check->since = sinceMid;
    }
    const Task<bool> reached = _check->reached.task();
    _advanceCheck();
    return reached;
}

void HistoryLoader::_advanceCheck() {
    const OpenConversation::View& view = _open.view();
    if (!_check || _pending || _continuations > 0 || !_open.chat() || !view.visible || !_context.im().isConnected()) {
        return;
    }
    // It pages on from the newest page of this visit, which it asks for itself when nothing else does, such as after
    // the first page of a start timed out.
    if (!_request(_newestPageIn ? HistoryRequest{.endMid = _check->since, .forward = true} : HistoryRequest{})) {
        _endCheck(false);
        return;
    }
    _checkPending = _newestPageIn;
    if (onForwardCheckSent) {
        onForwardCheckSent();
    }
}

void HistoryLoader::_endCheck(bool reached) {
    if (const std::optional<ForwardCheck> check = std::exchange(_check, std::nullopt)) {
        check->reached.complete(reached);
    }
}

bool HistoryLoader::_strandedRowsDropped() const {
    return succeeded(_strandedDropped);
}

bool HistoryLoader::_isCurrent(int generation) const {
    return _open.chat() && _open.generation() == generation;
}

} // namespace quorvia
