#pragma once

#include "standin/chat/state/chat_state.h"

#include <QJsonObject>

#include <optional>

namespace standin::chat {

struct HistoryQuery {
    /// Asks for the page before this message; 0 for the newest page.
    Id before = 0;
    /// With `forward`, asks for the page after this message.
    Id after = 0;
    bool forward = false;
    qint64 pageSize = 20;
    qint64 knownRevision = 0;
    std::optional<qint64> knownEpoch;
};

/// The answer to a history request: the rows, newest first unless it goes forward, and the operations since the
/// revision that the client knows.
QJsonObject historyPage(ChatState& state, const Link& link, const HistoryQuery& query);

} // namespace standin::chat
