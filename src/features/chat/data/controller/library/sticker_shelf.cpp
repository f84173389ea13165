/*
 * Stores the account's sticker list as one entry in the session store and the images as files in a
 * folder per account. A change reads the stored list, edits it and passes it to `save`, with no
 * wait between the reading and the saving; that is what lets overlapping changes keep each other's
 * work. `save` also refreshes the shown copy. The store is held by a shared pointer and the
 * context by a weak one, so writing does not depend on the session being alive.
 */
#include "features/chat/data/controller/library/sticker_shelf.h"

#include "base/worker.h"
#include "core/config/build_settings.h"
#include "features/chat/data/chat_repository.h"
#include "features/chat/data/controller/library/local_files.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace quorvia {

StickerShelf::StickerShelf(SessionContext& context)
    : _context(&context),
      _clock(context.clock()),
      _firstUserId(context.userId()),
      _store(context.repository()->apiClient()->store()) {}

QString StickerShelf::folder() const {
    return BuildSettings::current().documentsFolder + u"/kiv_stickers/"_s + local_files::accountFolderName(userId());
}

Task<> StickerShelf::restore() {
    co_await opened();
    // What remains in this copy is the broken stickers, as the good ones are taken out. The list
    // is then read afresh and only exact matches are dropped, so a sticker added during the file
    // checks survives.
    const QList<KivSticker> broken = co_await runOnWorker([stickers = stored()]() mutable {
        stickers.removeIf(
            [](const KivSticker& sticker) { return !sticker.id.isEmpty() && QFileInfo(sticker.filePath).isFile(); });
        return stickers;
    });
    QList<KivSticker> stickers = stored();
    if (stickers.removeIf([&broken](const KivSticker& sticker) { return broken.contains(sticker); }) > 0) {
        co_await save(stickers);
    } else {
        _show(stickers);
    }
}

Task<KivSticker> StickerShelf::add(QByteArray bytes, QString name) {
    if (bytes.isEmpty()) {
        throw ApiException(u"图片为空"_s);
    }
    // Taken before the waits, so the time is that of the request, not of the finished storing.
    const qint64 now = _clock.nowMs();
    co_await opened();
    const local_files::StoredImage image = co_await local_files::storeImage(folder(), bytes, name);
    // The file just stored is surplus for a known image, but `deleteFiles` spares it if it has the
    // path that a stored sticker uses.
    if (const std::optional<KivSticker> known = find(image.digest)) {
        co_await deleteFiles({{.filePath = image.path}});
        co_return *known;
    }
    const KivSticker sticker{.id = image.digest, .filePath = image.path, .createdAt = now};
    co_await save(QList{sticker} + stored());
    co_return sticker;
}

Task<> StickerShelf::opened() {
    return _store->opened();
}

QList<KivSticker> StickerShelf::stored() const {
    const QString entry = _store->readString(_key()).result().value_or(QString());
    return recordsFrom(Json::parse(entry).value_or(Json()), &KivSticker::fromJson);
}

std::optional<KivSticker> StickerShelf::find(const QString& id) const {
    const QList<KivSticker> stickers = stored();
    const auto found = std::ranges::find(stickers, id, &KivSticker::id);
    return found == stickers.end() ? std::nullopt : std::optional(*found);
}

Task<> StickerShelf::save(const QList<KivSticker>& stickers) {
    const Task<> written = _store->writeString(_key(), Json::arrayOf(stickers, &KivSticker::toJson).encode());
    // Shown without waiting for the write to finish.
    _show(stickers);
    return written;
}

Task<bool> StickerShelf::update(KivSticker sticker) {
    QList<KivSticker> stickers = stored();
    const auto place = std::ranges::find(stickers, sticker.id, &KivSticker::id);
    if (place == stickers.end()) {
        co_return false;
    }
    *place = sticker;
    co_await save(stickers);
    co_return true;
}

Task<> StickerShelf::remove(QString id) {
    if (const std::optional<KivSticker> sticker = find(id)) {
        QList<KivSticker> stickers = stored();
        stickers.removeAll(*sticker);
        co_await save(stickers);
        // Must follow the save: while the sticker is stored, its file counts as in use.
        co_await deleteFiles({*sticker});
    }
}

Task<> StickerShelf::deleteFiles(QList<KivSticker> stickers) {
    stickers.removeIf([kept = stored()](const KivSticker& sticker) {
        return std::ranges::find(kept, sticker.filePath, &KivSticker::filePath) != kept.end();
    });
    return runOnWorker([stickers = std::move(stickers)] {
        for (const KivSticker& sticker : stickers) {
            QFile::remove(sticker.filePath);
        }
    });
}

QString StickerShelf::_key() const {
    return u"kiv.chat.custom.stickers."_s + cacheOwner(userId());
}

void StickerShelf::_show(const QList<KivSticker>& stickers) {
    // `_context` may be null by now, and this check keeps the call below from reaching it.
    if (!isSessionOver()) {
        _shown = stickers;
        _context->notify();
    }
}

} // namespace quorvia
