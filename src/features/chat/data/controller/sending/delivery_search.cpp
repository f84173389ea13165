/*
 * Looks for the server's copies of own failed texts and settles the stored rows that have one. The
 * names of the conversations with unsent messages come from the store, and each change of the
 * session context moves those that the list now holds into a queue. One coroutine drains that
 * queue, filters the doubted texts of a conversation and searches for them one after another. The
 * limit on searches is shared by the whole session, so both the queueing and the draining stop
 * once it is spent.
 */
#include "features/chat/data/controller/sending/delivery_search.h"

#include "base/text.h"
#include "core/diagnostics/kiv_operation_log.h"
#include "features/chat/data/cache/message_cache.h"
#include "features/chat/data/chat_repository.h"
#include "features/chat/data/controller/rules/chat_identity.h"
#include "features/chat/data/controller/rules/delivery_state.h"
#include "features/chat/data/controller/rules/message_intake.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace quorvia {
namespace {

/// The search takes so much of a text, and no half of a character.
QString keywordOf(const QString& text) {
    QString keyword = trim(text);
    if (keyword.size() > SearchApi::kMaxKeywordSize) {
        // A character outside the basic plane takes two units. Were the limit 10 and such a
        // character at indexes 9 and 10, index 9 would hold its high half, so the cut moves to 9
        // and drops the whole character.
        const qsizetype cut = keyword.at(SearchApi::kMaxKeywordSize - 1).isHighSurrogate()
                                  ? SearchApi::kMaxKeywordSize - 1
                                  : SearchApi::kMaxKeywordSize;
        keyword = trim(keyword.left(cut));
    }
    return keyword;
}

} // namespace

void DeliverySearch::start() {
    // The flag is set before the first wait, so a second call does nothing even while the first is
    // still reading the store.
    if (!std::exchange(_started, true)) {
        _findChats().ignoreFailure();
    }
}

Task<> DeliverySearch::_findChats() {
    try {
        _unlisted = co_await _context.messageCache().chatsWithUnsentMessages(_context.userId());
    } catch (const std::exception&) {
        // The openings read the store again.
        co_return;
    }
    // An empty set means that there is nothing to search. No set at all goes on, and _takeListed
    // then fills it from the list.
    if (_unlisted && _unlisted->isEmpty()) {
        co_return;
    }
    // The connection has to be stored before the direct call, which may already disconnect it. The
    // call itself covers a list that was filled earlier and may not change again.
    _watchingList = connect(&_context, &SessionContext::changed, this, &DeliverySearch::_takeListed);
    _takeListed();
}

void DeliverySearch::_takeListed() {
    const QList<KivChat> chats = _list.chats();
    if (!_unlisted) {
        if (chats.isEmpty()) {
            return;
        }
        _unlisted.emplace();
        for (const KivChat& chat : chats) {
            _unlisted->insert(MessageCache::storeKeyOf(chat));
        }
    }
    for (const KivChat& chat : chats) {
        // Removing the key as the conversation is queued keeps later changes of the list from
        // queueing it twice.
        if (_unlisted->remove(MessageCache::storeKeyOf(chat))) {
            _queued.append(chat);
        }
    }
    if (_unlisted->isEmpty() || _searches >= kSearchLimit) {
        disconnect(_watchingList);
    }
    // A search that is already running takes the new entries in its own loop.
    if (!_searching && !_queued.isEmpty()) {
        _searchQueued().ignoreFailure();
    }
}

Task<> DeliverySearch::_searchQueued() {
    _searching = true;
    const Finally idle(this, [this] { _searching = false; });
    while (!_queued.isEmpty() && _searches < kSearchLimit) {
        const KivChat chat = _queued.takeFirst();
        const QList<KivMessage> texts = co_await _doubtedTexts(chat);
        // The limit counts texts, not conversations: with 19 searches done, a conversation with
        // three doubted texts gets one more and the other two are left.
        for (qsizetype index = 0; index < texts.size() && _searches < kSearchLimit; ++index) {
            ++_searches;
            co_await _lookFor(chat, texts[index]);
        }
    }
}

Task<QList<KivMessage>> DeliverySearch::_doubtedTexts(KivChat chat) {
    QList<KivMessage> stored;
    try {
        stored = co_await _context.messageCache().cachedMessages(chat, _context.userId());
    } catch (const std::exception&) {
        // The opening reads the store again.
        co_return {};
    }
    stored = _writeBehind.withRefusedChanges(chat, std::move(stored));
    QList<KivMessage> doubted;
    for (const KivMessage& row : std::as_const(stored)) {
        // A row with the same local id and a server id shows that the copy is already stored, so
        // the failed one needs no search.
        const bool settled = std::ranges::any_of(
            stored, [&row](const KivMessage& message) { return message.mid() && message.localId() == row.localId(); });
        if (row.isLocal() && row.senderUid() == _context.userId() && row.contentType() == ContentType::kText &&
            !isBlank(row.text()) && messageSendFailed(row) && mayHaveReachedServer(row) && !settled) {
            doubted.append(row);
        }
    }
    co_return doubted;
}

Task<> DeliverySearch::_lookFor(KivChat chat, KivMessage text) {
    QString result = u"not_found"_s;
    try {
        const FilteredPage<KivMessage> hits =
            co_await _context.repository()->search().searchChatMessages(chat, keywordOf(text.text()), 1);
        for (const KivMessage& hit : hits.items) {
            // Read as a history page reads its rows.
            const KivMessage copy = messageFromHistoryRow(hit.raw(), chat);
            // Matching words prove nothing, as the same text may have been sent twice. Only the
            // client id ties a hit to this one attempt.
            if (copy.mid() && copy.senderUid() == _context.userId() &&
                clientMessageIdOf(copy.raw()) == text.localId()) {
                result = u"held"_s;
                _settle(chat, copy);
                break;
            }
        }
    } catch (const std::exception&) {
        result = u"error"_s;
    }
    KivOperationLog::record(u"chat"_s, u"delivery_searched"_s,
                            {.result = result,
                             .targetType = chatTargetType(chat),
                             .targetId = chatlinkidOf(chat),
                             .details = Json::object({{"localId", text.localId()}})});
}

void DeliverySearch::_settle(const KivChat& chat, const KivMessage& copy) {
    // An open conversation asks the server through its history, which settles what it shows.
    if (!_open.isOpen(chat)) {
        _writeBehind.keepOwn(chat, copy);
    }
}

} // namespace quorvia
