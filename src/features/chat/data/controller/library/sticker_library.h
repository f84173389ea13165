#pragma once

#include "base/async.h"
#include "base/task.h"
#include "features/chat/data/controller/library/media_downloader.h"
#include "features/chat/data/controller/library/sticker_shelf.h"
#include "features/chat/domain/message/favorite.h"

#include <QList>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>
#include <unordered_map>

namespace quorvia {

/// Keeps the user's stickers in step with the account. Must be owned by a `std::shared_ptr`: an addition or a removal
/// finishes after the session is gone, while a load stops.
class StickerLibrary : public std::enable_shared_from_this<StickerLibrary> {
public:
    StickerLibrary(SessionContext& context, std::shared_ptr<MediaDownloader> downloader);

    /// Newest first.
    [[nodiscard]] const QList<KivSticker>& stickers() const { return _shelf->shown(); }

    /// Single flight. While the server is unreachable, the local list stands.
    Task<> load();
    /// Answers how many of the enterprise's stickers were new. They reach the account with the next load.
    Task<int> importCloudStickers();
    /// When these two fail to reach the account, the sticker stays in the library.
    Task<KivSticker> addFile(QString path, QString fileName);
    Task<KivSticker> addImageMessage(KivMessage message);
    Task<> remove(KivSticker sticker);

private:
    Task<> _load();
    /// `before` is the list as it was when the favorites were asked for.
    Task<> _merge(QList<KivSticker> before, QList<KivFavorite> favorites);
    Task<std::optional<KivSticker>> _fetchAccountSticker(KivFavorite favorite);
    void _carryOverChanges(QList<KivSticker>& merged, const QList<KivSticker>& before) const;
    Task<bool> _importCloudSticker(Json item);

    Task<KivSticker> _syncToAccount(const KivSticker& sticker, const QString& preferredRemoteUrl = {});
    Task<KivSticker> _sync(KivSticker sticker, QString preferredRemoteUrl);
    Task<KivSticker> _publish(KivSticker sticker);
    Task<std::optional<KivFavorite>> _findOnAccount(QString stickerId);
    Task<> _removeFromAccount(QString remoteId);

    std::shared_ptr<ChatRepository> _repository;
    std::shared_ptr<MediaDownloader> _downloader;
    std::shared_ptr<StickerShelf> _shelf;
    SingleFlight<> _loading;
    QSet<QString> _removedDuringLoad;
    std::unordered_map<QString, SingleFlight<KivSticker>> _syncs;
};

} // namespace quorvia
