#include "base/async.h"
#include "base/text.h"
#include "core/diagnostics/kiv_operation_log.h"
#include "features/chat/data/chat_repository.h"
#include "features/chat/data/controller/history/history_loader.h"
#include "features/chat/data/controller/history/history_page.h"
#include "features/chat/data/controller/rules/chat_identity.h"
#include "features/chat/data/controller/rules/message_intake.h"
#include "features/chat/data/controller/rules/message_merge.h"
#include "features/chat/data/controller/rules/operation_bodies.h"
#include "features/chat/data/controller/rules/server_texts.h"
#include "features/chat/data/im/kiv_im_client.h"
#include "features/chat/domain/json_readers.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

namespace quorvia {
namespace {

void recordIgnored(const QString& action, const ImPacket& packet, const HistoryPage& page, const Json& details = {}) {
    KivOperationLog::record(
        u"history"_s, action,
        {.chatlinkid = page.chatKey,
         .details = Json::object({{"command", packet.command}, {"rowCount", page.rows.size()}}).merge(details)});
}

/// When more than a page arrived since the last visit, what is stored no longer joins on to the newest page.
StrandedRows strandedBy(const HistoryPage& newest, const KivChat& chat) {
    StrandedRows stranded{.anchor = messageFromHistoryRow(newest.rows.front(), chat)};
    for (const Json& row : newest.rows) {
        if (const auto mid = messageFromHistoryRow(row, chat).mid()) {
            stranded.mids.insert(*mid);
        }
    }
    return stranded;
}

/// An operation names messages by their server ids, but an own text whose echo never came is known here by its
/// client id alone: the server's copy of it carries both, so the operation reaches the text too.
QStringList withOwnClientIds(QStringList ids, const QList<KivMessage>& copies, const QString& ownUid) {
    const OperationTargets isTarget(ids);
    for (const KivMessage& message : copies) {
        if (const QString clientId = clientMessageIdOf(message.raw());
            !clientId.isEmpty() && message.mid() && message.senderUid() == ownUid && isTarget(message)) {
            ids.append(clientId);
        }
    }
    return ids;
}

} // namespace

void HistoryLoader::handleResponse(const ImPacket& packet) {
    const HistoryPage page = HistoryPage::fromPacket(packet, _context.userId(), _switches.flags());
    if (!_open.chat() || !page.belongsTo(*_open.chat())) {
        return;
    }
    if (_banner.text() && *_banner.text() == kHistoryLoadingText) {
        _banner.clear();
    }
    if (!_pending) {
        recordIgnored(u"late_response_ignored"_s, packet, page);
        return;
    }
    const HistoryRequest request = *_pending;
    if (page.forward && page.forward != request.forward) {
        recordIgnored(u"out_of_order_response_ignored"_s, packet, page,
                      Json::object({{"requestedForward", request.forward}, {"responseForward", page.forward}}));
        return;
    }
    const bool forCheck = std::exchange(_checkPending, false);
    resetPendingRequest();
    const bool epochChanged = !page.cacheEpoch.isEmpty() && !_cacheEpoch.isEmpty() && page.cacheEpoch != _cacheEpoch;
    if (page.resyncRequired || epochChanged) {
        // A check goes on from where it was once the history is in again.
        _startOver(page);
    } else {
        _applyPage(page, request, forCheck);
        if (forCheck && _check) {
            _followCheck(page, request);
        }
    }
    _advanceCheck();
    _context.notify();
}

void HistoryLoader::_startOver(const HistoryPage& page) {
    // What the user has yet to send is no part of the history that the server withdrew.
    _open.withdrawHistory(mergeAuthoritativeTailWithPending({}, _open.messages()));
    _stranded.reset();
    _operationWrites.clear();
    _open.setViewState(ChatHistoryViewState::loading);
    _open.view().loaded = false;
    _newestPageIn = false;
    _open.view().hasOlderMessages = true;
    _revision = page.revision;
    _cacheEpoch = page.cacheEpoch;
    _requestNextTurn(std::nullopt);
}

void HistoryLoader::_applyPage(const HistoryPage& page, const HistoryRequest& request, bool forCheck) {
    const KivChat chat = *_open.chat();
    OpenConversation::View& view = _open.view();
    const bool isNewest = request.startMid.isEmpty() && request.endMid.isEmpty();
    _settleByHiddenCopies(page);
    const QList<KivMessage> incoming = _applyOperations(page, _readMessages(page, isNewest));
    const QString serverLastMid = firstText({page.serverLastMid, lastMessageIdOf(chat)});
    // An empty answer to a resync is not trusted over the messages that are shown, unless the user cleared the
    // history since: what reached the client after the clear may be what the server cleared with it.
    const bool listStays = isNewest && _tailResyncPending && incoming.isEmpty() && !_open.messages().isEmpty() &&
                           _writeBehind.clearsOf(chat) == 0;

    if (_strandedRowsDropped()) {
        // Later states may name a last message of their own, and must not drop what was fetched since.
        _stranded.reset();
    }
    if (isNewest) {
        _newestPageIn = true;
        _tailResyncPending = _tailResyncPending && incoming.isEmpty() && !serverLastMid.isEmpty();
        if (!page.isLastPage) {
            _stranded = strandedBy(page, chat);
        }
    }
    _cacheEpoch = firstText({page.cacheEpoch, _cacheEpoch});
    _revision = firstText({page.revision, _revision});
    view.loaded = view.loaded || request.startMid.isEmpty();
    if (!listStays) {
        const bool changed = _merge(request, incoming);
        if (request.endMid.isEmpty()) {
            view.hasOlderMessages = changed && !page.isLastPage && !_open.oldestMid().isEmpty();
        }
        const ChatSyncState sync{.oldestMid = _open.oldestMid(),
                                 .newestMid = _open.newestMid(),
                                 .serverLastMid = serverLastMid,
                                 .revision = _revision,
                                 .cacheEpoch = _cacheEpoch,
                                 .hasMoreOlder = view.hasOlderMessages,
                                 .hasForwardGap = page.hasMoreNewer};
        std::erase_if(_operationWrites, [](const Task<>& write) { return succeeded(write); });
        const Task<> written =
            _context.messageCache().cacheSyncState(chat, sync, _context.userId(), _stranded, _operationWrites);
        written.ignoreFailure();
        if (_stranded) {
            _strandedDropped = written;
        }
    }
    _showMerged(isNewest, serverLastMid);
    if (request.forward && page.hasMoreNewer && !page.nextAfterMid.isEmpty() && !forCheck) {
        _requestNextTurn(HistoryRequest{.endMid = page.nextAfterMid, .forward = true});
    }
}

QList<KivMessage> HistoryLoader::_readMessages(const HistoryPage& page, bool isNewest) {
    QList<KivMessage> messages;
    for (const Json& row : page.rows) {
        if (const KivMessage message = messageFromHistoryRow(row, *_open.chat());
            !isSuppressedNotification(message, _switches.flags())) {
            messages.append(message);
        }
    }
    return isNewest ? mergeMessagesChronologically(messages, std::exchange(_open.view().earlyMessages, {}).items())
                    : messages;
}

/// A copy that is not shown, such as a recall notice while those are hidden, is still the server's copy of the text
/// whose client id it names: that text is settled by it, as a delete, and is never sent again.
void HistoryLoader::_settleByHiddenCopies(const HistoryPage& page) {
    QStringList ids;
    for (const Json& row : page.rows) {
        const KivMessage copy = messageFromHistoryRow(row, *_open.chat());
        if (copy.mid() && copy.localId() != *copy.mid() && isSuppressedNotification(copy, _switches.flags()) &&
            _open.findLocal(copy.localId())) {
            ids << copy.localId() << *copy.mid();
        }
    }
    if (ids.isEmpty()) {
        return;
    }
    _open.setMessages(withOperation(_open.messages(), ids, MessageTombstone{}));
    const Task<> written = _writeBehind.changeStored(*_open.chat(), ids);
    written.ignoreFailure();
    _operationWrites.push_back(written);
}

QList<KivMessage> HistoryLoader::_applyOperations(const HistoryPage& page, QList<KivMessage> incoming) {
    if (page.operations.isEmpty()) {
        return incoming;
    }
    // Read from the rows as they came, since a copy that is not shown, such as a hidden recall notice, still names
    // its client id.
    QList<KivMessage> copies;
    for (const Json& row : page.rows) {
        copies.append(messageFromHistoryRow(row, *_open.chat()));
    }
    QList<KivMessage> visible = _open.messages();
    for (const auto& [named, tombstone] : page.operations) {
        const QStringList ids = withOwnClientIds(named, copies, _context.userId());
        visible = withOperation(std::move(visible), ids, tombstone);
        incoming = withOperation(std::move(incoming), ids, tombstone);
        const Task<> written = _writeBehind.changeStored(*_open.chat(), ids, tombstone);
        written.ignoreFailure();
        _operationWrites.push_back(written);
    }
    _open.setMessages(std::move(visible));
    return incoming;
}

bool HistoryLoader::_merge(const HistoryRequest& request, const QList<KivMessage>& incoming) {
    if (request.startMid.isEmpty() && request.endMid.isEmpty()) {
        _open.setMessages(mergeAuthoritativeTailWithPending(incoming, _open.messages()));
        return !incoming.isEmpty();
    }
    const auto join = request.startMid.isEmpty() ? withNewerMessages : withOlderMessages;
    const std::optional<QList<KivMessage>> merged = join(_open.messages(), incoming);
    if (merged) {
        _open.setMessages(*merged);
    }
    return merged.has_value();
}

void HistoryLoader::_showMerged(bool wasNewestPage, const QString& serverLastMid) {
    if (!_open.messages().isEmpty()) {
        // A tip of this client's own is no message of the conversation.
        const std::optional<KivMessage> last = lastRealMessage(_open.messages());
        KivChat::Changes summary = last ? summaryChangesFor(*last, _context.clock().now()) : KivChat::Changes();
        summary.unread = 0;
        if (intValue(serverLastMid) > intValue(_open.newestMid())) {
            // Newer messages are still to be fetched, so the list must not pass for current.
            summary.rawUpdates = Json::object({{"lastmsgid", serverLastMid}});
        }
        _open.setViewState(ChatHistoryViewState::cacheReady);
        _open.refreshChat(_open.chat()->copyWith(summary));
        _list.updateOrAdd(*_open.chat(), summary);
    } else if (wasNewestPage) {
        _open.setViewState(ChatHistoryViewState::loadedEmpty);
    }
    _open.cacheMessages();
}

void HistoryLoader::_followCheck(const HistoryPage& page, const HistoryRequest& request) {
    if (request.endMid == _check->since) {
        if (!page.hasMoreNewer || page.nextAfterMid.isEmpty()) {
            _endCheck(true);
            return;
        }
        _check->since = page.nextAfterMid;
    }
    // Otherwise someone asked meanwhile for more than the run had left, and it goes on from there.
    _requestNextTurn(std::nullopt, true);
}

Task<> HistoryLoader::_requestNextTurn(std::optional<HistoryRequest> request, bool forCheck) {
    const int generation = _open.generation();
    ++_continuations;
    co_await nextTurn();
    --_continuations;
    if (!_isCurrent(generation)) {
        co_return;
    }
    if (!request && !forCheck) {
        requestWhenReady(true);
    } else if (request && _context.im().isConnected()) {
        _request(*request);
    }
    _advanceCheck();
}

} // namespace quorvia
