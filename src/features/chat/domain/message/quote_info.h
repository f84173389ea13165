#pragma once

#include "base/json.h"
#include "features/chat/domain/chat_codes.h"

#include <QString>

#include <optional>

namespace quorvia {

class KivMessage;

/// The message that a reply quotes.
struct KivQuoteInfo {
    QString quotemid;
    /// The quoted message's summary.
    QString quotemsgcontent;
    int quotemsgtype = ContentType::kText;
    QString quotesrcnick;

    /// The quote that a message map carries, if any.
    [[nodiscard]] static std::optional<KivQuoteInfo> fromRaw(const Json& map);
    /// The quote for a reply to the message.
    [[nodiscard]] static KivQuoteInfo fromMessage(const KivMessage& message);

    [[nodiscard]] bool isValid() const { return !quotemid.isEmpty() || !quotemsgcontent.isEmpty(); }
};

} // namespace quorvia
