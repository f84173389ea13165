#include "features/chat/data/api/favorite_api.h"

#include "base/clock.h"
#include "features/chat/data/api/reply_readers.h"
#include "features/chat/data/api/request_fields.h"

namespace quorvia {
namespace {

constexpr int kMaxStickerPages = 10;

/// Servers have the collection's endpoints under one of these spellings.
QStringList variantsOf(const QString& path) {
    return {path, path + u".tio_x"_s, u"/vuruv"_s + path + u".tio_x"_s};
}

QString newFavoriteId(const Json& reply) {
    const Json& data = reply["data"];
    return firstText(
        {data.isString() || data.isNumber() ? data : Json(), reply["id"], reply["cid"], data["id"], data["cid"]});
}

QString originId(const KivChat& chat, const KivMessage& message) {
    if (!chat.isGroup()) {
        return firstText({peerUidOf(chat), message.senderUid()});
    }
    QString link = chat.chatlinkid();
    if (const qsizetype sign = link.indexOf(u'-'); sign >= 0) {
        link.remove(sign, 1);
    }
    return firstText({chat.groupid(), chat.id(), link});
}

} // namespace

Task<QList<KivFavorite>> FavoriteApi::favorites(int pageNumber, std::optional<int> category) {
    const Json reply =
        co_await _postCollectForm(variantsOf(u"/user/collectList"_s), {{"category", Json(category).textOr()},
                                                                       {"pageNumber", pageNumber},
                                                                       {"pageIndex", pageNumber},
                                                                       {"pageSize", kPageSize}});
    co_return recordsFrom(payloadOf(reply), &KivFavorite::fromServerJson);
}

Task<QList<KivFavorite>> FavoriteApi::accountStickers() {
    QList<KivFavorite> stickers;
    for (int pageNumber = 1; pageNumber <= kMaxStickerPages; ++pageNumber) {
        const QList<KivFavorite> page = co_await favorites(pageNumber, ContentType::kImage);
        std::ranges::copy_if(page, std::back_inserter(stickers), isAccountStickerFavorite);
        if (page.size() < kPageSize) {
            break;
        }
    }
    co_return stickers;
}

Task<QString> FavoriteApi::addFavorite(KivChat chat, KivMessage message, QString sourceChatlinkid) {
    Json content = favoriteContentForMessage(message);
    setIfGiven(content, "chatlinkid", unlessEmpty(sourceChatlinkid));
    const int type = message.contentType();
    const bool isMedia = type == ContentType::kVoice || type == ContentType::kVideo || type == ContentType::kImage;
    co_return newFavoriteId(co_await _postCollectForm(
        variantsOf(u"/user/addCollect"_s), {
                                               {"fromType", chat.isGroup() ? ChatMode::kGroup : ChatMode::kOneToOne},
                                               {"fromId", originId(chat, message)},
                                               {"category", isMedia ? type : ContentType::kText},
                                               {"content", content},
                                               {"title", ""},
                                               {"imgUrl", ""},
                                               {"text", messageSummaryText(message)},
                                           }));
}

Task<QString> FavoriteApi::addAccountSticker(QString ownUid, AccountSticker sticker) {
    if (isBlank(ownUid)) {
        throw ApiException(u"账号未登录"_s);
    }
    const Json marks =
        Json::object({{"issticker", 1}, {"animated", sticker.animated}, {"stickerid", sticker.stickerId}});
    const Json payload =
        Json::object({{"url", sticker.url}, {"coverurl", sticker.url}, {"filename", sticker.filename}}).merge(marks);
    Json message = Json::object({
        {"localId", u"account-sticker-"_s + sticker.stickerId},
        {"c", Json::array({payload}).encode()},
        {"uid", trim(ownUid)},
        {"fromnick", ""},
        {"ct", ContentType::kImage},
        {"time", toIsoText(_clock().now(), TimeZone::local)},
    });
    co_return newFavoriteId(
        co_await _postCollectForm(variantsOf(u"/user/addAccountSticker"_s), {
                                                                                {"stickerId", sticker.stickerId},
                                                                                {"remoteUrl", sticker.url},
                                                                                {"filename", sticker.filename},
                                                                                {"animated", sticker.animated ? 1 : 0},
                                                                                {"content", message.merge(marks)},
                                                                            }));
}

Task<> FavoriteApi::deleteFavorite(QString favoriteId) {
    if (!isBlank(favoriteId)) {
        co_await _postCollectForm(variantsOf(u"/user/delCollect"_s), {{"cid", trim(favoriteId)}});
    }
}

Task<Json> FavoriteApi::_postCollectForm(QStringList paths, Form fields) {
    QString lastMessage = u"收藏接口调用失败"_s;
    for (const QString& path : paths) {
        try {
            co_return co_await _post(path, fields);
        } catch (const ApiException& failure) {
            lastMessage = failure.message();
        }
    }
    throw ApiException(lastMessage);
}

} // namespace quorvia
