#pragma once

#include "features/chat/data/api/api_module.h"
#include "features/chat/domain/chat_models.h"

namespace quorvia {

struct AccountSticker {
    QString stickerId;
    QString url;
    QString filename;
    bool animated = false;
};

/// The user's collection on the server: favorites, and the account's stickers among them.
class FavoriteApi : public ApiModule {
public:
    static constexpr int kPageSize = 100;

    using ApiModule::ApiModule;

    Task<QList<KivFavorite>> favorites(int pageNumber = 1, std::optional<int> category = std::nullopt);
    Task<QList<KivFavorite>> accountStickers();
    /// Both answer the new favorite's id, which is empty when the server named none.
    Task<QString> addFavorite(KivChat chat, KivMessage message, QString sourceChatlinkid);
    Task<QString> addAccountSticker(QString ownUid, AccountSticker sticker);
    Task<> deleteFavorite(QString favoriteId);

private:
    Task<Json> _postCollectForm(QStringList paths, Form fields);
};

} // namespace quorvia
