/*
 * Searches messages in one conversation or in all of them, a page at a time. `queryFor` checks the
 * keyword and page, `scopeOf` picks the endpoint and conversation, and `hitsIn` reads the hits and
 * drops unusable ones. A blank keyword gives an empty page without a request.
 */
#include "features/chat/data/api/search_api.h"

#include "features/chat/data/api/request_fields.h"

#include <algorithm>

namespace quorvia {
namespace {

/// Where to search one conversation, and the link id of hits that name none.
struct SearchScope {
    QString path;
    Form query;
    QString chatlinkid;
};

SearchScope scopeOf(const KivChat& chat) {
    const Json& raw = chat.raw();
    if (chat.isGroup()) {
        const QString groupid = firstText({chat.groupid(), firstText(raw, {"groupid", "groupId", "bizid"})});
        if (groupid.isEmpty()) {
            throw ApiException(u"无法识别当前群聊"_s);
        }
        return {u"/chat/searchGroupMessages.tio_x"_s, {{"groupid", positiveId(groupid)}}, groupLinkId(groupid)};
    }
    // A link id starting with "-" is not offered to the server as this chat's link, though it can
    // still label the hits below.
    const QString ownLink = chat.chatlinkid().startsWith(u'-') ? QString() : chat.chatlinkid();
    const QString link = firstText({chat.serverChatlinkid(), ownLink, raw["serverChatlinkid"], raw["chatlinkid"]});
    const QString peer = firstText({peerUidOf(chat), raw["bizid"], raw["bizId"]});
    if (link.isEmpty() && peer.isEmpty()) {
        throw ApiException(u"无法识别当前聊天会话"_s);
    }
    // Either a link or a peer is enough for the query.
    return {u"/chat/searchP2PMessages.tio_x"_s,
            {{"chatlinkid", unlessEmpty(link)}, {"peeruid", unlessEmpty(positiveId(peer))}},
            firstText({link, chat.chatlinkid(), peer})};
}

Form queryFor(const QString& keyword, int pageNumber) {
    // The length is measured after trimming, so surrounding blanks do not count.
    if (trim(keyword).size() > SearchApi::kMaxKeywordSize) {
        throw ApiException(u"搜索内容不能超过100个字符"_s);
    }
    return {{"searchkey", trim(keyword)}, {"pageNumber", std::max(pageNumber, 1)}, {"pageSize", SearchApi::kPageSize}};
}

FilteredPage<KivMessage> hitsIn(const Json& reply, const std::function<QString(const Json&)>& fallbackLinkOf) {
    QList<KivMessage> hits = recordsFrom(
        reply["data"], [&](const Json& hit) { return KivMessage::fromServerJson(hit, fallbackLinkOf(hit)); });
    // Must be taken before the removal: 20 hits with 3 recalled give 17 items but a count of 20.
    const qsizetype sentCount = hits.size();
    hits.removeIf([](const KivMessage& hit) { return !hit.mid() || hit.recalled(); });
    return {hits, sentCount};
}

// A hit from the global search without its own link id gets one derived from its group.
QString ownLinkOf(const Json& hit) {
    const bool inGroup = hit["chat_type"].text() == u"group";
    return firstText(hit, {"chatlinkid"}, inGroup ? groupLinkId(firstText(hit, {"groupid", "g"})) : QString());
}

} // namespace

Task<FilteredPage<KivMessage>> SearchApi::searchChatMessages(KivChat chat, QString keyword, int pageNumber) {
    if (isBlank(keyword)) {
        co_return {};
    }
    Form query = queryFor(keyword, pageNumber);
    const SearchScope scope = scopeOf(chat);
    // The lambda may refer to `scope`, since `hitsIn` calls it before returning.
    co_return hitsIn(co_await _get(scope.path, query.merge(scope.query)),
                     [&scope](const Json&) { return scope.chatlinkid; });
}

Task<FilteredPage<KivMessage>> SearchApi::searchAllChatMessages(QString keyword, int pageNumber) {
    if (isBlank(keyword)) {
        co_return {};
    }
    co_return hitsIn(co_await _get(u"/chat/searchMessages.tio_x"_s, queryFor(keyword, pageNumber)), ownLinkOf);
}

} // namespace quorvia
