/*
 * Stores a user's favorites, including stickers, and pages through them. `add` and `addSticker`
 * each fill in what is particular to their kind and pass the record to `keep`, which checks the
 * content and completes it. All of it lives in the caller's own mailbox, so one user's requests
 * can't reach another's favorites.
 */
#include "standin/chat/endpoints/endpoints.h"
#include "standin/chat/state/wire.h"

#include <QJsonDocument>

#include <algorithm>

namespace standin::chat {
namespace {

QJsonValue list(Services& chat, const Call& call) {
    const qint64 category = call.numberOr("category");
    QList<const Favorite*> newestFirst;
    for (const Favorite& favorite : chat.state.mailbox(call.userId()).favorites) {
        // Category 0, which is also the default, selects all favorites.
        if (category == 0 || favorite.category == category) {
            // `keep` appends, so prepending here reverses the order to newest first. The pointers
            // lead into the mailbox's vector and hold only while nothing is added or removed,
            // which is the case until the page is built.
            newestFirst.prepend(&favorite);
        }
    }
    return wire::page(newestFirst, pageNumber(call), pageSize(call, 100), [&](const Favorite* favorite) {
        QJsonObject entry{{"id", favorite->id},
                          {"category", favorite->category},
                          {"content", favorite->content},
                          {"text", favorite->text},
                          {"createTime", wire::dateTime(favorite->time)}};
        // A source id of 0 means there is no origin to show, as with stickers, which are saved
        // without one. The three "from" keys are then left out altogether.
        if (favorite->source.id != 0) {
            entry["fromType"] = favorite->source.isGroup ? 2 : 1;
            entry["fromId"] = favorite->source.id;
            entry["fromName"] = chat.state.nameFor(call.userId(), favorite->source);
        }
        return entry;
    });
}

// Takes the record by value and completes its content, id and time. The content must parse as a
// JSON object, so an array like [1] or plain text is refused before an id is drawn.
Id keep(ChatState& state, const Call& call, Favorite favorite) {
    favorite.content = call.textOr("content");
    require(QJsonDocument::fromJson(favorite.content.toUtf8()).isObject(), "收藏内容无效");
    favorite.id = state.nextId();
    favorite.time = state.now();
    state.mailbox(call.userId()).favorites.push_back(favorite);
    return favorite.id;
}

QJsonValue add(Services& chat, const Call& call) {
    // A "fromType" of 2 names a group, and any other number is taken as a person.
    const Target source{.isGroup = call.number("fromType") == 2, .id = call.number("fromId")};
    require(!source.isGroup || chat.state.findGroup(source.id), "该群组不存在");
    return keep(chat.state, call,
                {.category = int(call.number("category")), .text = call.textOr("text"), .source = source});
}

QJsonValue addSticker(Services& chat, const Call& call) {
    const QString stickerId = call.textOr("stickerId");
    require(!stickerId.isEmpty() && !call.textOr("remoteUrl").isEmpty(), "表情信息不完整");
    const std::vector<Favorite>& favorites = chat.state.mailbox(call.userId()).favorites;
    // Adding a sticker again answers the id of the one already kept, without a second record and
    // without looking at the new content.
    const auto known = std::ranges::find(favorites, stickerId, &Favorite::stickerId);
    return known != favorites.end()
               ? known->id
               : keep(chat.state, call, {.category = int(ContentType::Image), .stickerId = stickerId});
}

QJsonValue remove(Services& chat, const Call& call) {
    const Id id = call.number("cid");
    // An id that matches nothing still succeeds, so a repeated deletion is harmless.
    std::erase_if(chat.state.mailbox(call.userId()).favorites,
                  [&](const Favorite& favorite) { return favorite.id == id; });
    return {};
}

} // namespace

Endpoints favoriteEndpoints() {
    Endpoints endpoints{
        {Verb::Post, "/user/collectList", list},
        {Verb::Post, "/user/addCollect", add},
        {Verb::Post, "/user/addAccountSticker", addSticker},
        {Verb::Post, "/user/delCollect", remove},
    };
    // "/user/delCollect" is thus served as "/user/delCollect.tio_x" too, by the same handler.
    return withSuffixedTwins(endpoints);
}

} // namespace standin::chat
