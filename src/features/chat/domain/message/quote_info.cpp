/*
 * Builds the quote part of a reply, either from the keys a message map already carries or from the
 * message being replied to. The second way stores the summary as content, so a quoted picture is
 * kept as "[图片]" and not as its payload.
 */
#include "features/chat/domain/message/quote_info.h"

#include "features/chat/domain/json_readers.h"
#include "features/chat/domain/message/message.h"
#include "features/chat/domain/message/message_texts.h"
#include "features/chat/domain/record_support.h"

namespace quorvia {

std::optional<KivQuoteInfo> KivQuoteInfo::fromRaw(const Json& map) {
    const KivQuoteInfo quote{
        .quotemid = firstText(map, {"quotemid", "quoteMid"}),
        .quotemsgcontent = firstText(map, {"quotemsgcontent", "quoteMsgContent"}),
        .quotemsgtype = clampToInt(firstInt(map, {"quotemsgtype", "quoteMsgType"}, ContentType::kText)),
        .quotesrcnick = firstText(map, {"quotesrcnick", "quoteSrcNick", "quotenick"}),
    };
    // A nickname alone is enough to keep the quote, although isValid() is then false.
    return quote.isValid() || !quote.quotesrcnick.isEmpty() ? std::optional(quote) : std::nullopt;
}

KivQuoteInfo KivQuoteInfo::fromMessage(const KivMessage& message) {
    return {
        .quotemid = message.mid().value_or(QString()),
        .quotemsgcontent = messageSummaryText(message),
        .quotemsgtype = message.contentType(),
        .quotesrcnick = firstText(message.raw(), {"fromnick", "nick"}, nameFromId(u"UID "_s, message.senderUid(), {})),
    };
}

} // namespace quorvia
