#pragma once

#include "base/task.h"
#include "features/chat/data/controller/state/chat_state.h"

#include <QList>
#include <QMetaObject>
#include <QSet>

#include <optional>

namespace quorvia {

/// At a start, looks on the server for the own texts that the store keeps as failed though they may have reached it,
/// by searching each one's conversation for its words over HTTP, which enters no conversation and marks nothing
/// read. A copy with the text's client id settles its stored row. A search cannot tell that the server lacks a text,
/// so one that finds no copy, fails or goes unanswered changes nothing, and the conversation's opening still asks.
class DeliverySearch : public ChatService {
public:
    /// Searches in all, one at a time.
    static constexpr int kSearchLimit = 20;

    explicit DeliverySearch(const ChatState& state) : ChatService(state) {}

    /// Once a session. The store names the conversations that hold such texts, which are searched as the list
    /// comes to hold them; without a store, every conversation of the first list is read.
    void start();

private:
    Task<> _findChats();
    /// Queues the listed conversations that are still to be searched, and searches them in turn.
    void _takeListed();
    Task<> _searchQueued();
    /// The stored own texts of the conversation that may be on the server, as its opening would read them.
    Task<QList<KivMessage>> _doubtedTexts(KivChat chat);
    Task<> _lookFor(KivChat chat, KivMessage text);
    void _settle(const KivChat& chat, const KivMessage& copy);

    bool _started = false;
    /// The store keys of the conversations to search that the list has yet to hold. Without a store, none until
    /// the list is first known.
    std::optional<QSet<QString>> _unlisted;
    QList<KivChat> _queued;
    bool _searching = false;
    int _searches = 0;
    QMetaObject::Connection _watchingList;
};

} // namespace quorvia
