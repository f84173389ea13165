/*
 * Lays out the video tiles of a chat history and runs their lookups and downloads. Placing or
 * tapping a message fetches its tile from one hash, and a tile that is new or whose addresses
 * changed starts a lookup of the local file and then of the cache. Lookup and download are
 * coroutines that write into the hash and ask for a repaint by key, so the next layout picks the
 * result up. Each of the two has its own generation number, by which an overtaken result is
 * dropped. keepOnly has to follow list changes, or tiles of removed messages stay and go on
 * downloading.
 */
#include "features/chat/ui/media/video_tiles.h"

#include "base/async.h"
#include "base/text.h"
#include "base/worker.h"
#include "core/network/api_errors.h"
#include "features/chat/data/controller/chat_controller.h"
#include "features/chat/domain/json_readers.h"
#include "features/chat/domain/message/media_info.h"
#include "features/chat/ui/media/video_preview_page.h"
#include "shared/components/image/kiv_cached_image.h"
#include "shared/components/kit/kit.h"

#include <QFileInfo>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace quorvia {
namespace {

constexpr int kBadgeHeight = 44;
constexpr int kRing = 22;
constexpr ui::TextStyle kBadgeText = ui::type::kButton.in(ui::color::kWhite);
constexpr ui::TextStyle kCaptionText = ui::type::kCaption.in(ui::color::kWhite);

// The mid wins once there is one, so a message's key can change during its life; keepOnly moves
// the tile across.
QString keyOf(const KivMessage& message) {
    return message.mid().value_or(message.localId());
}

KivMediaInfo mediaOf(const KivMessage& message) {
    return firstMediaInfo(message).value_or(KivMediaInfo());
}

QString localPathOf(const KivMessage& message, const KivMediaInfo& media) {
    return firstText({message.localFilePath().value_or(QString()), media.localFilePath.value_or(QString())});
}

// Stops at 99, so a message that is still being sent does not read as complete: a raw value of 100
// gives 99, and -5 gives 0.
int uploadPercent(const KivMessage& message) {
    return int(std::clamp<qint64>(intValue(message.raw()["uploadProgress"]), 0, 99));
}

void drawRing(QPainter& painter, const QRectF& box, double fraction) {
    // The 2.5 wide pen reaches 1.25 beyond the ellipse, so an inset of 2 keeps the stroke inside
    // the box.
    const QRectF ring = box.adjusted(2, 2, -2, -2);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ui::withOpacity(ui::color::kWhite, 30), 2.5));
    painter.drawEllipse(ring);
    painter.setPen(QPen(ui::color::kWhite, 2.5, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock. 90 * 16
    // starts at the top and the minus sign runs clockwise: a fraction of 0.25 gives a span of
    // -1440, a quarter turn.
    painter.drawArc(ring, 90 * 16, -int(std::lround(std::clamp(fraction, 0.0, 1.0) * 360 * 16)));
}

} // namespace

VideoTiles::VideoTiles(ChatController& controller, QWidget& context, std::function<void(const QString&)> repaint)
    : _controller(controller), _context(context), _repaint(std::move(repaint)) {}

VideoTiles::~VideoTiles() {
    // Stops the running downloads; for the other tiles _cancel returns at once.
    for (Tile& tile : _tiles) {
        _cancel(tile);
    }
}

// Finds or creates the message's tile, and looks again when the local id, address or local path
// differs from what the last lookup was made for. The result refers into the hash, so it must not
// be kept across an insertion or removal.
VideoTiles::Tile& VideoTiles::_tileOf(const KivMessage& message) {
    const QString key = keyOf(message);
    const KivMediaInfo media = mediaOf(message);
    const QString url = _remoteUrl(message);
    const QString localPath = localPathOf(message, media);
    auto found = _tiles.find(key);
    if (found == _tiles.end()) {
        found = _tiles.insert(key, {.localId = message.localId(), .url = url, .localPath = localPath});
        // The entry has to be in the hash first, because _lookUp takes its tile by key.
        _lookUp(key, message);
    } else if (found->localId != message.localId() || found->url != url || found->localPath != localPath) {
        found->localId = message.localId();
        found->url = url;
        found->localPath = localPath;
        _lookUp(key, message);
    }
    return *found;
}

void VideoTiles::place(ui::RowLayout& row, const QRect& box, const KivMessage& message) {
    const Tile& tile = _tileOf(message);
    const KivMediaInfo media = mediaOf(message);
    const QString cover = media.coverUrl.value_or(QString());
    const QString localPath = localPathOf(message, media);
    // Captured by value, since the tap comes after this call and its reference are gone.
    const ui::Gestures gestures{.onTap = [this, message] { tap(message); }};
    // Only a remote cover is loaded as an image. A blank cover, one equal to the video's own local
    // path, or a file: address gets the plain box with the film icon.
    if (!isBlank(cover) && cover != localPath && !cover.startsWith(u"file:"_s)) {
        addCachedImage(row, box, {.url = _controller.resourceUrl(cover).value_or(QString()), .cornerRadius = 6},
                       caption(message), gestures);
    } else {
        row.box(box, ui::color::kIcon, 6);
        row.icon({box.center() - QPoint(23, 23), QSize(46, 46)}, "film"_icon, ui::withOpacity(ui::color::kWhite, 22));
        row.region(caption(message), {.rect = box, .gestures = gestures, .radius = 6});
    }
    row.box(box, ui::withOpacity(ui::color::kBlack, 12), 6);

    // The centre badge: narrow for a ring or an icon alone, wide with a word.
    const QString text = badgeText(message);
    const bool wide = !text.isEmpty();
    const bool ring = message.sending() || tile.loading || tile.downloading;
    // For a text 60 wide, a ring gives 12 + 30 + 60 + 12 = 114 and the download icon 12 + 26 + 60
    // + 12 = 110; without text the badge is a circle of 44.
    const int width = wide ? 12 + (ring ? kRing + 8 : 26) + kBadgeText.widthOf(text) + 12 : kBadgeHeight;
    QRect badge(0, 0, width, kBadgeHeight);
    badge.moveCenter(box.center());
    row.box(badge, ui::withOpacity(ui::color::kBlack, 54), kBadgeHeight / 2);
    QRect mark(badge.x() + (wide ? 12 : (kBadgeHeight - kRing) / 2), badge.y() + (kBadgeHeight - kRing) / 2, kRing,
               kRing);
    // Sending comes first here as in badgeText, so the ring and the words show the same upload
    // figure.
    if (message.sending() || tile.downloading) {
        const double fraction = message.sending() ? uploadPercent(message) / 100.0 : tile.progress.value_or(0);
        row.paint(mark, [fraction](QPainter& painter, const QRect& area) { drawRing(painter, area, fraction); });
    } else if (tile.loading) {
        row.spinner(mark);
    } else if (tile.playablePath) {
        row.icon(mark.adjusted(1, 0, 1, 0), "play-fill"_icon, ui::color::kWhite);
        // Paints nothing; the call is there for its text, as the play badge shows no word of its
        // own.
        row.paint(mark, [](QPainter&, const QRect&) {}, u"播放视频"_s);
    } else {
        mark = {mark.x(), badge.y() + (kBadgeHeight - 20) / 2, 20, 20};
        row.icon(mark, "download"_icon, ui::color::kWhite);
    }
    if (wide) {
        // QRect::right() is x + width - 1, hence 9 and 7: with a ring at 12 the text starts at 33
        // + 9 = 42, which is 12 + 22 + 8, and with the icon at 31 + 7 = 38, which is 12 + 26.
        row.text({mark.right() + (ring ? 9 : 7), badge.y(), badge.right() - mark.right() - 12, kBadgeHeight}, text,
                 kBadgeText);
    }
    const QRect line = box.adjusted(8, box.height() - 6 - kCaptionText.lineHeight(), -8, -6);
    const QString shown = ui::fitLine(caption(message), kCaptionText, line.width());
    // The shadow is only paint; the caption is read once.
    row.paint(line.translated(0, 1), [shown](QPainter& painter, const QRect& box) {
        ui::drawLine(painter, box, shown, ui::type::kCaption.in(ui::withOpacity(ui::color::kBlack, 60)));
    });
    row.text(line, shown, kCaptionText);
}

// Reads the tile without creating one, so asking starts no lookup. An empty result also makes
// place() draw the narrow badge.
QString VideoTiles::badgeText(const KivMessage& message) const {
    if (message.sending()) {
        return u"上传 "_s + QString::number(uploadPercent(message)) + u'%';
    }
    const auto found = _tiles.constFind(keyOf(message));
    if (found == _tiles.constEnd() || found->loading || (!found->downloading && found->playablePath)) {
        return {};
    }
    if (!found->downloading) {
        return u"下载"_s;
    }
    // The word says what a tap would do now, and the number how far the download is: 0.426 reads
    // as 43%.
    return u"取消 "_s + QString::number(std::lround(found->progress.value_or(0) * 100)) + u'%';
}

// An error takes the place of the file name until the next lookup, download or cancel clears it.
QString VideoTiles::caption(const KivMessage& message) const {
    const auto found = _tiles.constFind(keyOf(message));
    if (found != _tiles.constEnd() && found->errorText) {
        return *found->errorText;
    }
    const QString name = mediaOf(message).filename.value_or(QString());
    return isBlank(name) ? u"[视频]"_s : name;
}

// Moves the surviving tiles into a new hash, trying the message's current key first and its local
// id second. A tile found by local id is filed under the current key.
void VideoTiles::keepOnly(const QList<KivMessage>& messages) {
    QHash<QString, Tile> kept;
    for (const KivMessage& message : messages) {
        if (const auto found = _tiles.find(keyOf(message)); found != _tiles.end()) {
            kept.insert(found.key(), std::move(*found));
            _tiles.erase(found);
        } else if (const auto echo = _tiles.find(message.localId()); echo != _tiles.end()) {
            // Confirmed by the server: the message is known by its id from now on.
            kept.insert(keyOf(message), std::move(*echo));
            _tiles.erase(echo);
        }
    }
    // Tiles were erased as they were moved, so those left here belong to no message in the list.
    for (Tile& gone : _tiles) {
        _cancel(gone);
    }
    _tiles = std::move(kept);
}

// A running download is checked before a playable path, so a tap during it cancels. While the
// lookup runs the tap is ignored, as it is not yet known whether to play or download.
void VideoTiles::tap(const KivMessage& message) {
    Tile& tile = _tileOf(message);
    if (tile.downloading) {
        _cancel(tile);
        _repaint(keyOf(message));
    } else if (tile.loading) {
        return;
    } else if (tile.playablePath) {
        _play(message, *tile.playablePath);
    } else {
        _download(keyOf(message));
    }
}

// Parameters are taken by value because the coroutine outlives its caller's references. The tile
// reference is used only before the first co_await; after that the hash may have changed, so
// current() finds the tile anew.
Task<> VideoTiles::_lookUp(QString key, KivMessage message) {
    Tile& tile = _tiles[key];
    const int generation = ++tile.loadGeneration;
    tile.loading = true;
    tile.errorText.reset();
    const QString localPath = mediaOf(message).localFilePath.value_or(QString());
    const QString url = tile.url;
    // Null when the tile is gone or a newer lookup has begun. If the address changes during lookup
    // 1, lookup 2 raises the number, and the first then finds 2 instead of 1 and writes nothing.
    const auto current = [this, key, generation] {
        const auto found = _tiles.find(key);
        return found != _tiles.end() && found->loadGeneration == generation ? &*found : nullptr;
    };
    // The file check touches the disk, so it runs on the worker. A local path that no longer
    // exists falls through to the cache.
    if (!isBlank(localPath) && co_await runOnWorker([localPath] { return QFileInfo::exists(localPath); })) {
        if (Tile* still = current()) {
            still->playablePath = localPath;
            still->loading = false;
            _repaint(key);
        }
        co_return;
    }
    std::optional<QString> cached;
    if (!isBlank(url)) {
        cached = co_await video_cache::find(url);
    } else {
        // Never inside the layout that asked.
        co_await nextTurn();
    }
    if (Tile* still = current()) {
        still->playablePath = cached;
        still->loading = false;
        if (isBlank(url)) {
            still->errorText = u"视频地址为空"_s;
        }
        _repaint(key);
    }
}

// Does nothing without an address or while a download is already running. Success sets the
// playable path, so the next tap plays; failure leaves it as it was and puts the error in the
// caption.
Task<> VideoTiles::_download(QString key) {
    Tile& tile = _tiles[key];
    if (isBlank(tile.url) || tile.downloading) {
        co_return;
    }
    // Counted apart from lookups, so a new lookup does not disown a running download.
    const int generation = ++tile.downloadGeneration;
    const auto cancellation = std::make_shared<video_cache::Cancellation>();
    tile.cancellation = cancellation;
    tile.downloading = true;
    tile.progress = 0;
    tile.errorText.reset();
    _repaint(key);
    const auto current = [this, key, generation] {
        const auto found = _tiles.find(key);
        return found != _tiles.end() && found->downloadGeneration == generation ? &*found : nullptr;
    };
    const auto onProgress = [this, key, current](double fraction) {
        if (Tile* still = current()) {
            still->progress = fraction;
            _repaint(key);
        }
    };
    try {
        const QString path = co_await video_cache::download(tile.url, onProgress, cancellation);
        if (Tile* still = current()) {
            still->playablePath = path;
        }
    } catch (const std::exception& failure) {
        // A cancelled download also ends here when it throws, but that is the user's choice and
        // not an error to show.
        if (Tile* still = current(); still && !cancellation->isCancelled()) {
            still->errorText = userFacingNetworkError(failure);
        }
    }
    if (Tile* still = current()) {
        still->downloading = false;
        still->progress.reset();
        still->cancellation.reset();
        _repaint(key);
    }
}

// Does not repaint, since the destructor and keepOnly use it for tiles that are going away; tap
// repaints itself.
void VideoTiles::_cancel(Tile& tile) {
    if (!tile.downloading) {
        return;
    }
    // Raised before cancel(), so that a callback or result arriving from then on no longer finds
    // its tile.
    ++tile.downloadGeneration;
    if (tile.cancellation) {
        std::exchange(tile.cancellation, {})->cancel();
    }
    tile.downloading = false;
    tile.progress.reset();
    tile.errorText.reset();
}

// Hands over the remote addresses along with the local path, so the page has something to fall
// back on if the file does not play.
Task<> VideoTiles::_play(KivMessage message, QString path) {
    const KivMediaInfo media = mediaOf(message);
    co_await ui::push(&_context,
                      new VideoPreviewPage({
                          .localPath = path,
                          .hlsUrl = _controller.resourceUrl(media.hlsUrl.value_or(QString())).value_or(QString()),
                          .url = _remoteUrl(message),
                      }));
}

// Empty when the message has no address or the controller cannot resolve it; _lookUp and _download
// test for that.
QString VideoTiles::_remoteUrl(const KivMessage& message) const {
    return _controller.resourceUrl(mediaOf(message).url.value_or(QString())).value_or(QString());
}

} // namespace quorvia
