#pragma once

#include "base/task.h"
#include "features/chat/domain/message/message.h"
#include "features/chat/ui/media/video_cache.h"
#include "shared/components/kit/list/row_layout.h"

#include <QHash>
#include <QObject>

#include <memory>
#include <optional>

class QWidget;

namespace quorvia {

class ChatController;

/// The video tiles of one history. A message's tile keeps its state, a running download included, from its first
/// showing until the message leaves the list or the history ends; scrolling it out of view changes nothing.
///
///     tiles.place(row, box, message);   // while laying out the message's row
///     tiles.keepOnly(messages);         // after every change of the list
class VideoTiles final : public QObject {
public:
    static constexpr QSize kSize{200, 128};

    /// Pushes the player over `context`, and asks it to repaint a message's row by its key.
    VideoTiles(ChatController& controller, QWidget& context, std::function<void(const QString&)> repaint);
    ~VideoTiles() override;

    /// Draws the tile into the box, as a region that takes the taps.
    void place(ui::RowLayout& row, const QRect& box, const KivMessage& message);
    /// Ends the tiles of the messages that are gone, and carries a tile over the change of key on confirmation.
    void keepOnly(const QList<KivMessage>& messages);
    /// Downloads, cancels or plays, as the tile stands.
    void tap(const KivMessage& message);

    /// What the tile shows in its centre and below it.
    [[nodiscard]] QString badgeText(const KivMessage& message) const;
    [[nodiscard]] QString caption(const KivMessage& message) const;

private:
    struct Tile {
        /// What the lookup was made for; another message under the key looks again.
        QString localId;
        QString url;
        QString localPath;
        std::optional<QString> playablePath;
        bool loading = true;
        bool downloading = false;
        std::optional<double> progress;
        std::optional<QString> errorText;
        int loadGeneration = 0;
        int downloadGeneration = 0;
        std::shared_ptr<video_cache::Cancellation> cancellation;
    };

    Tile& _tileOf(const KivMessage& message);
    Task<> _lookUp(QString key, KivMessage message);
    Task<> _download(QString key);
    void _cancel(Tile& tile);
    Task<> _play(KivMessage message, QString path);
    [[nodiscard]] QString _remoteUrl(const KivMessage& message) const;

    ChatController& _controller;
    QWidget& _context;
    std::function<void(const QString&)> _repaint;
    QHash<QString, Tile> _tiles;
};

} // namespace quorvia
