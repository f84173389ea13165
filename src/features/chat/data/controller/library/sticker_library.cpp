/*
 * Keeps the local sticker list and the account's favorites in agreement. A load restores the
 * shelf, asks for the favorites, merges the two lists and then publishes the stickers that the
 * account lacks. An addition goes to the shelf first and to the account second, while a removal
 * goes the other way round. The shelf can change while these coroutines wait, so `_sync` and
 * `remove` read its current copy, and `_removedDuringLoad` tells a merge in progress what has
 * gone. A sticker's id is the digest of its image, which is how duplicates are found.
 */
#include "features/chat/data/controller/library/sticker_library.h"

#include "base/files.h"
#include "base/stable_sort.h"
#include "base/worker.h"
#include "features/chat/data/chat_repository.h"
#include "features/chat/data/controller/library/local_files.h"
#include "features/chat/domain/message/media_info.h"

#include <QFileInfo>

#include <algorithm>

namespace quorvia {
namespace {

constexpr Duration kCloudListTimeout = 10s;
constexpr int kCloudListAttempts = 2;

Task<QByteArray> readImage(const QString& path) {
    return runOnWorker(
        [path] { return QFileInfo(path).isFile() ? readFile(path) : throw ApiException(u"图片不存在"_s); });
}

bool isListed(const QList<KivFavorite>& favorites, const QString& remoteId) {
    return std::ranges::find(favorites, remoteId, &KivFavorite::remoteId) != favorites.end();
}

/// Gives the favorite's id and address to the first sticker that it stands for, and answers whether there is one.
bool link(QList<KivSticker>& stickers, const KivFavorite& favorite, const QString& stickerId) {
    // The three tests are alternatives, and the first sticker in list order that passes one wins.
    // An empty remote id or address would match local stickers that have none yet, so the caller
    // must rule those out first.
    const QString url = accountStickerRemoteUrl(favorite);
    const auto found = std::ranges::find_if(stickers, [&](const KivSticker& sticker) {
        return sticker.remoteId == favorite.remoteId || sticker.id == stickerId || sticker.remoteUrl == url;
    });
    if (found != stickers.end()) {
        *found = found->copyWith(favorite.remoteId, url);
    }
    return found != stickers.end();
}

/// Waits for a step that the work can do without.
template <class T>
Task<T> orNothing(Task<T> step) {
    try {
        co_return co_await step;
    } catch (const std::exception&) {
        // A failure becomes the type's default value: an empty optional, `false`, or a sticker
        // without a remote id, which `_sync` turns into its error.
        co_return T();
    }
}

} // namespace

StickerLibrary::StickerLibrary(SessionContext& context, std::shared_ptr<MediaDownloader> downloader)
    : _repository(context.repository()),
      _downloader(std::move(downloader)),
      _shelf(std::make_shared<StickerShelf>(context)) {}

Task<> StickerLibrary::load() {
    return _loading.run([this] { return _load(); });
}

Task<> StickerLibrary::_load() {
    co_await _shelf->restore();
    if (_shelf->isSessionOver()) {
        co_return;
    }
    // `remove` notes ids at any time, so older ones are dropped here. The snapshot follows without
    // a wait in between, so a removal is either missing from `before` already or noted for the
    // merge.
    _removedDuringLoad.clear();
    const QList<KivSticker> before = _shelf->stored();
    QList<KivFavorite> favorites;
    try {
        favorites = co_await _repository->favorites().accountStickers();
    } catch (const std::exception&) {
        co_return;
    }
    co_await _merge(before, favorites);
    for (const KivSticker& sticker : _shelf->stored()) {
        if (!sticker.accountSynced() && !_shelf->isSessionOver()) {
            co_await orNothing(_syncToAccount(sticker));
        }
    }
}

Task<> StickerLibrary::_merge(QList<KivSticker> before, QList<KivFavorite> favorites) {
    QList<KivSticker> kept;
    QList<KivSticker> removedElsewhere;
    // A remote id that the account no longer lists means a removal elsewhere, while a sticker
    // without one has not been published yet and stays. With favorites {9}, a sticker with remote
    // id 7 goes and one with an empty id is kept.
    for (const KivSticker& sticker : std::as_const(before)) {
        (sticker.remoteId.isEmpty() || isListed(favorites, sticker.remoteId) ? kept : removedElsewhere).append(sticker);
    }
    for (const KivFavorite& favorite : std::as_const(favorites)) {
        if (_shelf->isSessionOver() || favorite.remoteId.isEmpty() || accountStickerRemoteUrl(favorite).isEmpty() ||
            link(kept, favorite, accountStickerId(favorite))) {
            continue;
        }
        const std::optional<KivSticker> fetched = co_await orNothing(_fetchAccountSticker(favorite));
        // The download may turn out to be an image that is here already. Its digest is only known
        // now, so matching is tried again by that id before the sticker counts as new.
        if (fetched && !link(kept, favorite, fetched->id)) {
            kept.append(*fetched);
        }
    }
    if (_shelf->isSessionOver()) {
        co_return;
    }
    // No wait may come between this reading of the shelf and the save, or a change made in that
    // gap would be overwritten.
    _carryOverChanges(kept, before);
    stableSort(kept, std::greater(), &KivSticker::createdAt);
    co_await _shelf->save(kept);
    // Deletion comes after the save because it spares files that the stored list still names.
    co_await _shelf->deleteFiles(removedElsewhere);
}

Task<std::optional<KivSticker>> StickerLibrary::_fetchAccountSticker(KivFavorite favorite) {
    const QString url = accountStickerRemoteUrl(favorite);
    const std::optional<QString> address = _repository->apiClient()->resourceUrl(url);
    if (!address) {
        co_return std::nullopt;
    }
    const QByteArray bytes = co_await _downloader->fetchImage(*address);
    const KivMediaInfo media = firstMediaInfo(favorite.message).value_or(KivMediaInfo());
    const local_files::StoredImage image = co_await local_files::storeImage(
        _shelf->folder(), bytes, firstText({media.filename, local_files::filenameFromUrl(*address)}));
    // The address is kept as the favorite gives it, not as resolved for the download, so that
    // `link` can compare it later.
    co_return KivSticker{.id = image.digest,
                         .filePath = image.path,
                         .createdAt = toEpochMilliseconds(favorite.createdAt.instant),
                         .remoteId = favorite.remoteId,
                         .remoteUrl = url};
}

/// What the user added, synced or removed while the merge waited is newer than the account's list.
void StickerLibrary::_carryOverChanges(QList<KivSticker>& merged, const QList<KivSticker>& before) const {
    merged.removeIf([this](const KivSticker& sticker) { return _removedDuringLoad.contains(sticker.id); });
    for (const KivSticker& sticker : _shelf->stored()) {
        // An entry that is the same as before the merge has nothing newer to offer, so the merged
        // result stands, even if that is its absence. One that was removed and added again must
        // pass through, because the line above has just taken it out.
        if (before.contains(sticker) && !_removedDuringLoad.contains(sticker.id)) {
            continue;
        }
        // A merged entry that is linked to the account is not replaced by a stored one that is
        // not; otherwise a link found by the merge would be lost.
        const auto place = std::ranges::find(merged, sticker.id, &KivSticker::id);
        if (place == merged.end()) {
            merged.prepend(sticker);
        } else if (sticker.accountSynced() || !place->accountSynced()) {
            *place = sticker;
        }
    }
}

Task<int> StickerLibrary::importCloudStickers() {
    Json reply;
    try {
        reply = co_await _repository->apiClient()->getJson(
            u"/cloud-stickers/list"_s, {.requestTimeout = kCloudListTimeout, .maximumAttempts = kCloudListAttempts});
    } catch (const std::exception& failure) {
        throw ApiException(u"云端表情加载失败："_s + errorText(failure));
    }
    int added = 0;
    for (const Json& item : listFrom(reply["data"])) {
        if (!_shelf->isSessionOver() && co_await orNothing(_importCloudSticker(item))) {
            ++added;
        }
    }
    co_return added;
}

Task<bool> StickerLibrary::_importCloudSticker(Json item) {
    const std::optional<QString> address = _repository->apiClient()->resourceUrl(firstText(item, {"url"}));
    if (!address) {
        co_return false;
    }
    const QByteArray bytes = co_await _downloader->fetchImage(*address);
    // `add` answers the existing sticker for a known image, so only a check beforehand can tell
    // new from old for the count.
    if (_shelf->find(co_await runOnWorker([bytes] { return local_files::sha1Of(bytes); }))) {
        co_return false;
    }
    co_await _shelf->add(bytes, firstText(item, {"name"}, local_files::filenameFromUrl(*address)));
    co_return true;
}

Task<KivSticker> StickerLibrary::addFile(QString path, QString fileName) {
    path = localFilePath(path);
    if (path.isEmpty()) {
        throw ApiException(u"图片为空"_s);
    }
    const QByteArray bytes = co_await readImage(path);
    co_return co_await _syncToAccount(
        co_await _shelf->add(bytes, firstText({fileName, local_files::filenameFromPath(path)})));
}

Task<KivSticker> StickerLibrary::addImageMessage(KivMessage message) {
    if (message.contentType() != ContentType::kImage) {
        throw ApiException(u"只能添加图片到表情"_s);
    }
    const KivMediaInfo media = firstMediaInfo(message).value_or(KivMediaInfo());
    const QString remoteUrl = firstText({media.url, media.coverUrl});
    QByteArray bytes;
    QString sourceName;
    if (const std::optional<QString> own = co_await local_files::ownFileOf(message)) {
        bytes = co_await readImage(*own);
        sourceName = local_files::filenameFromPath(*own);
    } else if (const std::optional<QString> address = _repository->apiClient()->resourceUrl(remoteUrl)) {
        bytes = co_await _downloader->fetchImage(*address);
        sourceName = local_files::filenameFromUrl(*address);
    } else {
        throw ApiException(u"图片地址为空"_s);
    }
    // An image that is on the server already is linked, not uploaded again. An echo's address is only its local path.
    co_return co_await _syncToAccount(co_await _shelf->add(bytes, firstText({media.filename, sourceName})),
                                      message.isLocal() ? QString() : remoteUrl);
}

Task<> StickerLibrary::remove(KivSticker sticker) {
    co_await _shelf->opened();
    // The caller's copy may be from before the sticker reached the account.
    sticker = _shelf->find(sticker.id).value_or(sticker);
    // The account goes first: if that fails, the exception leaves the sticker on the shelf.
    if (!sticker.remoteId.isEmpty()) {
        co_await _removeFromAccount(sticker.remoteId);
    }
    // Noted before the wait, so that a merge resuming during it already leaves this sticker out.
    _removedDuringLoad.insert(sticker.id);
    co_await _shelf->remove(sticker.id);
}

Task<> StickerLibrary::_removeFromAccount(QString remoteId) {
    // A handler cannot contain `co_await`, so the failure is carried out of it. It counts only if
    // the account still lists the favorite; one that is already gone is as good as deleted.
    std::exception_ptr failure;
    try {
        co_await _repository->favorites().deleteFavorite(remoteId);
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    if (failure && isListed(co_await _repository->favorites().accountStickers(), remoteId)) {
        std::rethrow_exception(failure);
    }
}

Task<KivSticker> StickerLibrary::_syncToAccount(const KivSticker& sticker, const QString& preferredRemoteUrl) {
    // Each sticker id has its own flight, so a load and an addition don't publish the same sticker
    // side by side. Map elements keep their place when others are inserted, so a running flight is
    // not moved.
    return _syncs[sticker.id].run([&] { return _sync(sticker, preferredRemoteUrl); });
}

Task<KivSticker> StickerLibrary::_sync(KivSticker sticker, QString preferredRemoteUrl) {
    const std::optional<KivSticker> current = _shelf->find(sticker.id);
    if (!current || current->accountSynced()) {
        co_return current.value_or(sticker);
    }
    // An earlier try may have made the favorite without its id being stored here, and finding it
    // avoids a second one. A failed lookup counts as not found.
    const std::optional<KivFavorite> known =
        current->remoteId.isEmpty() ? co_await orNothing(_findOnAccount(sticker.id)) : std::nullopt;
    if (known) {
        sticker = current->copyWith(known->remoteId, accountStickerRemoteUrl(*known));
    } else {
        sticker = co_await orNothing(
            _publish(current->copyWith(current->remoteId, firstText({preferredRemoteUrl, current->remoteUrl}))));
    }
    if (sticker.remoteId.isEmpty()) {
        throw ApiException(u"已保存到本机，账号同步失败，请联网后重试"_s);
    }
    // Left on the account, a sticker that was removed meanwhile would come back with the next load.
    if (!co_await _shelf->update(sticker)) {
        co_await orNothing(_removeFromAccount(sticker.remoteId));
    }
    co_return sticker;
}

/// The address is stored before the favorite is made, so that a later try skips the upload.
Task<KivSticker> StickerLibrary::_publish(KivSticker sticker) {
    if (sticker.remoteUrl.isEmpty()) {
        sticker.remoteUrl = co_await _repository->uploads().uploadAccountSticker(sticker.filePath, sticker.filename());
    }
    co_await _shelf->update(sticker);
    if (sticker.remoteId.isEmpty()) {
        sticker.remoteId = co_await _repository->favorites().addAccountSticker(
            _shelf->userId(), {.stickerId = sticker.id,
                               .url = sticker.remoteUrl,
                               .filename = sticker.filename(),
                               .animated = isAnimatedImagePath(sticker.filename())});
    }
    // If the reply carries no id, the account's list is searched for the new favorite.
    if (sticker.remoteId.isEmpty()) {
        sticker.remoteId = (co_await _findOnAccount(sticker.id)).value_or(KivFavorite()).remoteId;
    }
    co_return sticker;
}

Task<std::optional<KivFavorite>> StickerLibrary::_findOnAccount(QString stickerId) {
    const QList<KivFavorite> favorites = co_await _repository->favorites().accountStickers();
    const auto found = std::ranges::find(favorites, stickerId, accountStickerId);
    co_return found == favorites.end() ? std::nullopt : std::optional(*found);
}

} // namespace quorvia
