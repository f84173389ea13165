/*
 * Shows a chat's images one at a time over a strip of thumbnails, and all together in a grid. Both
 * pages read the list anew from the controller's messages, so positions can shift between two
 * calls; the gallery therefore remembers the image itself in _shown beside its index, and sync
 * finds it again after a change. Arrows, swipes, keys, thumbnails and a pick in the grid all end
 * in _showIndex, which moves picture, state and strip together. Closing with a message as the
 * result is how either page asks for that message to be located.
 */
#include "features/chat/ui/media/image_gallery_page.h"

#include "base/text.h"
#include "features/chat/data/controller/chat_controller.h"
#include "features/chat/domain/json_readers.h"
#include "features/chat/domain/message/media_info.h"
#include "features/chat/ui/conversation/visibility_reporter.h"
#include "shared/components/image/image_loader.h"
#include "shared/components/image/kiv_cached_image.h"
#include "shared/components/image/zoomable_image.h"
#include "shared/components/kit/kit.h"
#include "shared/components/kit/layout/scroller.h"
#include "shared/components/kit/list/painted_content.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <memory>

namespace quorvia {
namespace {

constexpr int kThumbnail = 58;
constexpr int kThumbnailGap = 8;
constexpr int kStripPadding = 12;
constexpr int kGridColumns = 4;
constexpr int kGridGap = 3;
constexpr int kLoadDistance = 480;
constexpr std::chrono::milliseconds kCentring{180};
constexpr std::chrono::milliseconds kPageTurn{220};

struct ImageSource {
    QString url;
    QString localPath;
};

/// The viewer shows the image itself first; small views its cover.
ImageSource sourceOf(const ChatController& controller, const KivMessage& message, bool large) {
    // A message without media gives empty strings, not a failure. With both addresses present, the
    // viewer gets the image and a thumbnail its cover; with one, both get that one.
    const KivMediaInfo media = firstMediaInfo(message).value_or(KivMediaInfo());
    const QString url = media.url.value_or(QString());
    const QString cover = media.coverUrl.value_or(QString());
    const QString chosen = large ? firstText({url, cover}) : firstText({cover, url});
    return {controller.resourceUrl(chosen).value_or(QString()), media.localFilePath.value_or(QString())};
}

/// The server's confirmation gives an image an id: it is still the image that was shown under its local id.
bool isSameImage(const KivMessage& one, const KivMessage& other) {
    // The key alone would lose an image on confirmation, when it changes from the local id to the
    // server's. Empty local ids must not be compared, or all images without one would count as the
    // same.
    return imageMessageKey(one) == imageMessageKey(other) ||
           (!one.localId().isEmpty() && one.localId() == other.localId());
}

// Answers the first match, or -1, which callers have to test before they use it as an index.
qsizetype positionOf(const QList<KivMessage>& images, const KivMessage& image) {
    const auto found =
        std::ranges::find_if(images, [&image](const KivMessage& entry) { return isSameImage(entry, image); });
    return found == images.end() ? -1 : found - images.begin();
}

} // namespace

/// The thumbnails under the viewer, in one scrolling line. The one on show has an accent border.
class ThumbnailStrip final : public ui::Scroller, public ui::PaintedContent {
public:
    ThumbnailStrip(ChatController& controller, std::function<void(int)> onTap)
        : Scroller(Qt::Horizontal, {}), _controller(controller), _onTap(std::move(onTap)) {
        setFixedHeight(kThumbnail);
        setAccessibleName(u"历史图片资料"_s);
    }

    void show(QList<KivMessage> images, int current) {
        _images = std::move(images);
        _current = current;
        arrange();
        update();
    }

    /// Brings the image on show towards the middle.
    void centre() {
        // Leaves the thumbnail 112 pixels from the left edge wherever the range allows: index 5
        // gives 66 * 5 - 100 = 230, and its box starts at 12 + 330 - 230. Index 1 would give -34
        // and is held at 0.
        glideTo([this] { return std::clamp((kThumbnail + kThumbnailGap) * _current - 100, 0, maxOffset()); },
                kCentring);
    }

    [[nodiscard]] std::vector<ui::PaintedItem> paintedItems() const override {
        std::vector<ui::PaintedItem> items;
        for (int index = 0; index < _images.size(); ++index) {
            const QRect box = _boxOf(index);
            if (box.intersects(rect())) {
                items.push_back({.name = u"缩略图 "_s + QString::number(index + 1), .rect = box, .group = box});
            }
        }
        return items;
    }

protected:
    void arrange() override {
        // The last thumbnail has no gap after it, so one is taken off: ten images need 24 + 660 -
        // 8 = 676 pixels. The current offset is passed on, so that a new list does not throw the
        // strip back to its start.
        const int length = kStripPadding * 2 + int(_images.size()) * (kThumbnail + kThumbnailGap) - kThumbnailGap;
        setExtent(std::max(0, length), offset());
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        for (int index = 0; index < _images.size(); ++index) {
            const QRect box = _boxOf(index);
            // Skipped before _loaderOf is called, so a thumbnail gets its loader only once it
            // scrolls into view.
            if (!box.intersects(rect())) {
                continue;
            }
            ImageLoader& loader = _loaderOf(_images[index]);
            ui::drawBox(painter, box, ui::withOpacity(ui::color::kWhite, 12), 5);
            loader.draw(painter, box);
            if (index == _current) {
                ui::drawBox(painter, QRectF(box).adjusted(1, 1, -1, -1), ui::color::kTransparent, 5,
                            ui::color::kAccent);
                // A second outline half a pixel further out makes the border thicker.
                ui::drawBox(painter, QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), ui::color::kTransparent, 5,
                            ui::color::kAccent);
            }
        }
    }

    void mouseReleaseEvent(QMouseEvent* event) override {
        Scroller::mouseReleaseEvent(event);
        for (int index = 0; index < _images.size(); ++index) {
            if (_boxOf(index).contains(event->position().toPoint())) {
                // Returns at once, because the tap makes the gallery call show(), which replaces
                // _images while this loop would still be reading it.
                return _onTap(index);
            }
        }
    }

private:
    // In the strip's own coordinates: index 3 at offset 50 starts at 12 + 198 - 50 = 160.
    // Painting, item names and hit testing share it and so agree.
    [[nodiscard]] QRect _boxOf(int index) const {
        return {kStripPadding + index * (kThumbnail + kThumbnailGap) - offset(), 0, kThumbnail, kThumbnail};
    }

    ImageLoader& _loaderOf(const KivMessage& message) {
        // One loader per image key, kept as long as the strip lives, so scrolling away and back
        // finds the same loader.
        std::unique_ptr<ImageLoader>& loader = _loaders[imageMessageKey(message)];
        if (!loader) {
            loader = std::make_unique<ImageLoader>(ImageLoader::Options{.cornerRadius = 5}, [this] { update(); });
        }
        // Set on every paint, since the message behind a key can come back with another address or
        // local file.
        const ImageSource source = sourceOf(_controller, message, false);
        loader->setSource({.url = source.url, .localPath = source.localPath});
        return *loader;
    }

    ChatController& _controller;
    std::function<void(int)> _onTap;
    QList<KivMessage> _images;
    int _current = 0;
    std::map<QString, std::unique_ptr<ImageLoader>> _loaders;
};

// Prefers the server's id, then the local id, the address and the text. An image sent under local
// id "a1" has that key until it receives an id, and the new id from then on; use isSameImage to
// match across that change.
QString imageMessageKey(const KivMessage& message) {
    const KivMediaInfo media = firstMediaInfo(message).value_or(KivMediaInfo());
    return firstText(
        {message.mid().value_or(QString()), message.localId(), media.url.value_or(QString()), message.text()});
}

QList<KivMessage> imageMessagesOf(const ChatController& controller) {
    QList<KivMessage> images;
    for (const KivMessage& message : controller.messages()) {
        if (message.contentType() == ContentType::kImage) {
            images.append(message);
        }
    }
    return images;
}

ImageGalleryPage::ImageGalleryPage(ChatController& controller, Options options)
    : _controller(controller),
      _options(std::move(options)),
      _shown(_options.initialMessage),
      _strip(new ThumbnailStrip(controller, [this](int index) { _showIndex(index); })) {
    // images() includes the initial message even if the controller has no such entry, so the
    // search finds it. It reads _options and _controller, which must be set by now.
    _currentIndex = int(std::max<qsizetype>(0, positionOf(images(), _shown)));
    setBackground(ui::color::kBlack);
    setTitle([this] { return QString::number(_currentIndex() + 1) + u" / "_s + QString::number(images().size()); });
    setActions({
        ui::iconButton("grid-3x3-gap"_icon, u"全部图片"_s, [this] { _openAllImages(); }),
        _options.onForwardImage
            ? ui::iconButton("share"_icon, u"转发"_s, [this] { _options.onForwardImage(current()); })
            : nullptr,
        _options.onSaveImage
            ? ui::iconButton("download"_icon, u"保存到相册"_s, [this] { _options.onSaveImage(current()); })
            : nullptr,
    });
    _page = new ZoomableImage({}, {.minScale = 0.8,
                                   .background = ui::color::kBlack,
                                   .onLongPress = [this](QPoint) { _showImageActions(current()); },
                                   .onSwipe = [this](int step) { _step(step); }});
    // Round and pale on the black, like the rest of the viewer's controls.
    const auto arrow = [this](ui::Icon icon, const QString& name, int step, ui::Condition enabled) {
        // The step is applied to the index at the time of the press. The conditions below switch
        // off the arrow that leads past an end, where _showIndex would only stay in place.
        return ui::iconButton(icon, name, [this, step] { _step(step); },
                              {.enabled = std::move(enabled),
                               .color = ui::color::kWhite,
                               .fill = ui::withOpacity(ui::color::kWhite, 14),
                               .size = 44});
    };
    QWidget* previous = arrow("chevron-left"_icon, u"上一张"_s, -1, [this] { return _currentIndex() > 0; });
    QWidget* next =
        arrow("chevron-right"_icon, u"下一张"_s, 1, [this] { return _currentIndex() + 1 < images().size(); });
    QWidget* strip = ui::column(
        {
            ui::padded({kStripPadding, 0},
                       ui::label(u"历史图片资料"_s, ui::type::kCaption.in(ui::withOpacity(ui::color::kWhite, 70)))),
            ui::gap(6),
            _strip,
        },
        {.gap = 0, .padding = {0, 8}});
    strip->setFixedHeight(104);
    setBody(ui::column({ui::expanded(ui::layers({{_page},
                                                 {previous, Qt::AlignLeft | Qt::AlignVCenter, 12},
                                                 {next, Qt::AlignRight | Qt::AlignVCenter, 12}})),
                        strip},
                       {.gap = 0}));
    watch(&controller, &ChatController::changed);
    // Lets the page take keyboard focus, which the arrow keys and Escape in keyPressEvent depend
    // on.
    setFocusPolicy(Qt::StrongFocus);
    _showImage();
}

QList<KivMessage> ImageGalleryPage::images() const {
    QList<KivMessage> images = imageMessagesOf(_controller);
    // Keeps the list from ever being empty, which current() and _showIndex rely on for their
    // clamps. An initial image that the controller does not list takes the last place.
    if (positionOf(images, _options.initialMessage) < 0) {
        images.append(_options.initialMessage);
    }
    return images;
}

KivMessage ImageGalleryPage::current() const {
    const QList<KivMessage> all = images();
    // The list may have become shorter since the index was set, so the index is held within it.
    return all[std::clamp<qsizetype>(_currentIndex(), 0, all.size() - 1)];
}

void ImageGalleryPage::opened() {
    _strip->centre();
}

void ImageGalleryPage::sync() {
    // The history grew at either end, or lost the image on show: keep showing it, else keep the place.
    const QList<KivMessage> all = images();
    const int before = _currentIndex();
    // If three older images arrive above the one at index 2, it is found at 5 and the index
    // follows. Taking the fresh copy also picks up a newly given server id. If the image is gone,
    // _shown stays as it was and only an index past the end is pulled back.
    if (const qsizetype found = positionOf(all, _shown); found >= 0) {
        _shown = all[found];
        _currentIndex = int(found);
    } else if (_currentIndex() >= all.size()) {
        _currentIndex = int(all.size() - 1);
    }
    _strip->show(all, _currentIndex());
    // Only a move of the index recentres the strip; other changes leave it where the user scrolled
    // it.
    if (_currentIndex() != before) {
        _strip->centre();
    }
    _showImage();
}

void ImageGalleryPage::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
        return _step(event->key() == Qt::Key_Left ? -1 : 1);
    }
    if (event->key() == Qt::Key_Escape) {
        return pop();
    }
    Page::keyPressEvent(event);
}

void ImageGalleryPage::_showIndex(int index) {
    const QList<KivMessage> all = images();
    // A step past either end lands on the current index again, so keys and swipes need no check of
    // their own.
    index = std::clamp<int>(index, 0, int(all.size()) - 1);
    // The page turns before the state moves on, which may bring the page up to date at once.
    const ImageSource source = sourceOf(_controller, all[index], true);
    // The signed distance tells which way to turn: from 4 to 2 it is -2.
    _page->slideTo({.url = source.url, .localPath = source.localPath}, index - _currentIndex(), kPageTurn);
    // Set before the index, because an update set off by the index runs sync, which would find the
    // old image and put the old index back.
    _shown = all[index];
    _currentIndex = index;
    _strip->show(all, index);
    _strip->centre();
}

void ImageGalleryPage::_step(int step) {
    _showIndex(_currentIndex() + step);
}

void ImageGalleryPage::jumpToImage(const KivMessage& message) {
    // Looked up in a new list, since the grid may have loaded older messages and shifted every
    // position. An image no longer there leaves the viewer as it is.
    if (const qsizetype found = positionOf(images(), message); found >= 0) {
        _showIndex(int(found));
    }
}

void ImageGalleryPage::_showImage() {
    const ImageSource source = sourceOf(_controller, current(), true);
    _page->setSource({.url = source.url, .localPath = source.localPath});
}

// Takes the message by value: the caller passes a temporary, which would be gone once the
// coroutine waits, and the choice must apply to the image that was pressed even if another is
// shown meanwhile.
Task<> ImageGalleryPage::_showImageActions(KivMessage message) {
    const std::optional<int> chosen = co_await ui::choose(
        this, {.entries = {{.title = u"保存到相册"_s, .icon = "download"_icon, .enabled = bool(_options.onSaveImage)},
                           {.title = u"转发图片"_s, .icon = "share"_icon, .enabled = bool(_options.onForwardImage)},
                           {.title = u"定位到原消息"_s, .icon = "geo-alt"_icon}},
               .asSheet = true});
    // The numbers are the places in the entries above, so the two must change together. A
    // dismissed menu holds no value and equals none of them.
    if (chosen == 0 && _options.onSaveImage) {
        co_await _options.onSaveImage(message);
    } else if (chosen == 1 && _options.onForwardImage) {
        co_await _options.onForwardImage(message);
    } else if (chosen == 2) {
        pop(message);
    }
}

Task<> ImageGalleryPage::_openAllImages() {
    auto* grid = new AllChatImagesPage(_controller);
    if (_options.chatView) {
        reportThroughCover(*_options.chatView, *grid);
    }
    const std::optional<AllChatImagesPage::Result> result =
        co_await ui::push<AllChatImagesPage::Result>(this, grid, u"chat_all_images"_s);
    // Closed without a pick: the viewer stays on its image.
    if (!result) {
        co_return;
    }
    // Locating closes the gallery as well and passes the message on to whoever opened it; a plain
    // pick only turns the viewer to that image.
    if (result->locate) {
        pop(result->message);
    } else {
        jumpToImage(result->message);
    }
}

AllChatImagesPage::AllChatImagesPage(ChatController& controller) : _controller(controller) {
    setTitle([this] { return u"全部图片（"_s + QString::number(imageMessagesOf(_controller).size()) + u"）"_s; });
    const auto rows = [this] {
        // Rows are filled from the newest end, so that older images arriving at the top leave the others in place.
        const QList<KivMessage> images = imageMessagesOf(_controller);
        const bool more = _controller.canLoadOlderMessages();
        ui::ListRows rows;
        // Ten images make the rows 6-9, 2-5 and 0-1, each put in front of the last, so the order
        // stays oldest first and only the top row can be short. Four more at the old end add a row
        // and leave the others' cells and keys unchanged.
        for (qsizetype end = images.size(); end > 0; end -= kGridColumns) {
            const QList<KivMessage> cells =
                images.mid(std::max<qsizetype>(0, end - kGridColumns), std::min<qsizetype>(kGridColumns, end));
            rows.insert(
                rows.begin(),
                ui::ListRow{imageMessageKey(cells.first()),
                            [this, cells](ui::RowLayout& row) {
                                // Five gaps surround four cells: a row 400 wide gives (400 - 15) /
                                // 4 = 96. The height counts one gap, above the cell, so
                                // neighbouring rows are 3 pixels apart.
                                const int cell = (row.width() - kGridGap * (kGridColumns + 1)) / kGridColumns;
                                row.setHeight(cell + kGridGap);
                                for (int column = 0; column < cells.size(); ++column) {
                                    // The gestures below copy the message, since they run long
                                    // after this layout call has ended.
                                    const KivMessage& message = cells[column];
                                    const ImageSource source = sourceOf(_controller, message, false);
                                    const QRect box(kGridGap + column * (cell + kGridGap), kGridGap, cell, cell);
                                    addCachedImage(
                                        row, box, {.url = source.url, .localPath = source.localPath},
                                        u"图片 "_s + imageMessageKey(message),
                                        {.onTap = [this, message] { pop(Result{message, false}); },
                                         .onLongPress = [this, message](QPoint) { pop(Result{message, true}); }});
                                }
                            },
                            ui::Stamp(cells, _controller.resourceUrl(QString()))});
        }
        if (more) {
            rows.push_back({u"more"_s, [](ui::RowLayout& row) {
                                row.setHeight(64);
                                row.spinner({row.width() / 2 - 12, 20, 24, 24});
                            }});
        }
        return rows;
    };
    setBody(ui::paintedList({.name = u"全部图片"_s,
                             .rows = rows,
                             .rowHeight = 120,
                             .scroll = {.onNearEnd = [this] { _loadMoreNearEnd(); }, .nearDistance = kLoadDistance}}));
    watch(&controller, &ChatController::changed);
}

void AllChatImagesPage::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        return pop();
    }
    Page::keyPressEvent(event);
}

void AllChatImagesPage::_loadMoreNearEnd() {
    // The list can report nearness again while a load is running; the first test keeps that from
    // starting another.
    if (!_controller.loadingOlderMessages() && _controller.canLoadOlderMessages()) {
        _controller.loadOlderMessages();
    }
}

} // namespace quorvia
