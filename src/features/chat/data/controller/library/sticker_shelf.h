#pragma once

#include "base/task.h"
#include "features/chat/data/controller/library/kiv_sticker.h"
#include "features/chat/data/controller/session/session_context.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

namespace quorvia {

class SessionStore;

/// The account's stickers on this machine. The preference entry is the truth, and each change is made to what it holds
/// at that moment, so changes that overlap lose nothing. It works on, silently, when the session is gone.
class StickerShelf : public std::enable_shared_from_this<StickerShelf> {
public:
    explicit StickerShelf(SessionContext& context);

    /// Newest first.
    [[nodiscard]] const QList<KivSticker>& shown() const { return _shown; }
    [[nodiscard]] bool isSessionOver() const { return !_context || _context->isDisposed(); }
    [[nodiscard]] QString userId() const { return _context ? _context->userId() : _firstUserId; }
    [[nodiscard]] QString folder() const;

    /// Shows the stored stickers whose files still exist.
    Task<> restore();
    /// Answers the sticker of that image, which may have been there already.
    Task<KivSticker> add(QByteArray bytes, QString name);

    /// The rest needs one of these three to have ended.
    Task<> opened();
    [[nodiscard]] QList<KivSticker> stored() const;
    [[nodiscard]] std::optional<KivSticker> find(const QString& id) const;
    Task<> save(const QList<KivSticker>& stickers);
    /// Answers false, and changes nothing, for a sticker that was removed.
    Task<bool> update(KivSticker sticker);
    Task<> remove(QString id);
    /// Deletes the files of these stickers, but for those that a stored one uses. Never fails.
    Task<> deleteFiles(QList<KivSticker> stickers);

private:
    [[nodiscard]] QString _key() const;
    void _show(const QList<KivSticker>& stickers);

    QPointer<SessionContext> _context;
    Clock& _clock;
    QString _firstUserId;
    std::shared_ptr<SessionStore> _store;
    QList<KivSticker> _shown;
};

} // namespace quorvia
