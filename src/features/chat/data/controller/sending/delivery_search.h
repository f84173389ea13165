#pragma once

#include "base/task.h"
#include "features/chat/data/controller/state/chat_state.h"

#include <QList>
#include <QMetaObject>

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

    /// Once a session, as soon as the conversations are known.
    void start();

private:
    Task<> _searchAll();
    /// The stored own texts of the conversation that may be on the server, as its opening would read them.
    Task<QList<KivMessage>> _doubtedTexts(KivChat chat);
    Task<> _lookFor(KivChat chat, KivMessage text);
    void _settle(const KivChat& chat, const KivMessage& copy);

    bool _started = false;
    QMetaObject::Connection _waitingForList;
};

} // namespace quorvia
