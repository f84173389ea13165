/*
 * Shows a cached picture with a spinner while it loads and a note to tap when it has failed,
 * either as a widget or as part of a painted list row. Both forms share one face, which owns the
 * loader and draws the three states. The loader asks for a repaint when something changes, and the
 * next painting reads the state afresh. The widget also adjusts its layout to the picture's
 * proportions, while a row has a fixed box.
 */
#include "shared/components/image/kiv_cached_image.h"

#include "shared/components/image/image_loader.h"
#include "shared/components/kit/binding/bind.h"
#include "shared/components/kit/input/pressable.h"
#include "shared/components/kit/theme/painting.h"

#include <QPainter>
#include <QTimer>

#include <utility>

namespace quorvia {

namespace {

const QString kRetryText = u"网络较弱，点击重试"_s;
constexpr QSize kSizeWithoutImage(160, 120);
constexpr int kPadding = 8;
constexpr int kSpinnerSize = 22;
constexpr int kIconSize = 28;
constexpr int kIconGap = 4;
constexpr auto kSpinnerFrameTime = 33ms;

void drawRetryNote(QPainter& painter, const QRect& box) {
    const ui::TextStyle style = ui::type::kTiny;
    const QRect room = box.adjusted(kPadding, kPadding, -kPadding, -kPadding);
    const ui::TextBlock text(kRetryText, style, room.width(), 2, Qt::AlignHCenter);
    const int fullHeight = kIconSize + kIconGap + text.size().height();
    // The text is dropped as a whole if it is cut short or too tall. With a text 30 high, the note
    // needs 28 + 4 + 30 = 62, so the box must be at least 78 high with its padding. Otherwise the
    // icon is centred alone.
    const bool textFits = fullHeight <= room.height() && !text.isElided();

    const int top = box.top() + (box.height() - (textFits ? fullHeight : kIconSize)) / 2;
    const QRect icon(box.left() + (box.width() - kIconSize) / 2, top, kIconSize, kIconSize);
    // The intersection keeps the icon inside a box that is smaller than the icon.
    ui::drawIcon(painter, icon & box, "image"_icon, ui::color::kHintText);
    if (textFits) {
        text.draw(painter, {room.left(), top + kIconSize + kIconGap});
    }
}

} // namespace

/// What the widget and the painted row share.
class CachedImageFace {
public:
    // The loader is built from `_options`, not from the moved parameter, so `_options` must stay
    // declared before `_loader`.
    CachedImageFace(CachedImageOptions options, const ui::Action& repaint)
        : _options(std::move(options)),
          _loader({.fit = _options.fit,
                   .cornerRadius = qreal(_options.cornerRadius),
                   .fullSize = _options.fullSize,
                   .retries = true},
                  repaint) {
        // Each drawing of the spinner orders just one more repaint, so the turning ends by itself
        // once the picture is there or the widget is no longer painted.
        _spin.setSingleShot(true);
        _spin.callOnTimeout(repaint);
    }

    [[nodiscard]] const CachedImageOptions& options() const { return _options; }
    [[nodiscard]] ImageLoader& loader() { return _loader; }
    // After a failure the loader may still hold a picture, and then there is nothing to offer.
    [[nodiscard]] bool offersRetry() const { return _loader.hasFailed() && !_loader.picture(); }
    /// Neither the picture nor a failure is there yet, so the spinner turns.
    [[nodiscard]] bool isWaiting() const { return !_loader.picture() && !_loader.hasFailed(); }
    /// In a painted row the list turns the spinner, on its one ticker, in place of the face's own timer.
    void turnWithRow() { _turnsWithRow = true; }

    /// Reads the source anew, and answers whether it has changed.
    bool refresh() { return _loader.setSource({.url = _options.url(), .localPath = _options.localPath()}); }

    void draw(QPainter& painter, const QRect& box) {
        // Drawing comes before the check for failure because it can start the load and change the
        // state, for example when the picture is already in the cache.
        if (_loader.draw(painter, box)) {
            return;
        }
        ui::drawBox(painter, box, _options.placeholderColor, _options.cornerRadius);
        if (_loader.hasFailed()) {
            drawRetryNote(painter, box);
            return;
        }
        QRectF ring(0, 0, kSpinnerSize, kSpinnerSize);
        ring.moveCenter(QRectF(box).center());
        ui::drawSpinner(painter, ring, ui::color::kFocus);
        if (!_turnsWithRow) {
            _spin.start(kSpinnerFrameTime);
        }
    }

private:
    CachedImageOptions _options;
    ImageLoader _loader;
    QTimer _spin;
    bool _turnsWithRow = false;
};

KivCachedImage::KivCachedImage(CachedImageOptions options) {
    QSizePolicy policy(QSizePolicy::Expanding, options.keepsAspect ? QSizePolicy::Preferred : QSizePolicy::Expanding);
    policy.setHeightForWidth(options.keepsAspect);
    if (options.width) {
        policy.setHorizontalPolicy(QSizePolicy::Fixed);
        setFixedWidth(*options.width);
    }
    if (options.height) {
        policy.setVerticalPolicy(QSizePolicy::Fixed);
        setFixedHeight(*options.height);
    }
    setSizePolicy(policy);

    // The area covers the widget and is shown only while a retry is offered. Its handler uses
    // `_face`, which is set further down but before any tap can arrive.
    _retryArea =
        ui::tappable(kRetryText, new QWidget, {.onTap = [this] { _face->loader().reload(); }}, options.cornerRadius);
    _retryArea->setParent(this);
    _retryArea->hide();

    // Must be read before `options` is moved into the face.
    const bool isBound = options.url.isBound() || options.localPath.isBound();
    _face = std::make_unique<CachedImageFace>(std::move(options), [this] { _showState(); });
    const auto refresh = [this] {
        // With an empty source from the start, `refresh` reports no change although the loader
        // counts as failed. The second condition shows the retry area in that case.
        if (_face->refresh() || _face->offersRetry()) {
            _showState();
        }
    };
    isBound ? ui::onSync(this, refresh) : refresh();
}

KivCachedImage::~KivCachedImage() = default;

SharedPicture KivCachedImage::picture() const {
    return _face->loader().picture();
}

QSize KivCachedImage::sizeHint() const {
    const int width = _face->options().width.value_or(kSizeWithoutImage.width());
    return {width, _face->options().height.value_or(kSizeWithoutImage.height())};
}

// An image of 400 x 300 gets a height of 150 at a width of 200. Until its size is known the height
// is 120, and -1 tells Qt that the height does not depend on the width.
int KivCachedImage::heightForWidth(int width) const {
    if (!_face->options().keepsAspect) {
        return -1;
    }
    return _imageSize.isEmpty() ? kSizeWithoutImage.height()
                                : qRound(qreal(width) * _imageSize.height() / _imageSize.width());
}

void KivCachedImage::paintEvent(QPaintEvent* /*event*/) {
    // Noted before the drawing, which may itself fetch the picture.
    const bool hadPicture = picture() != nullptr;
    QPainter painter(this);
    _face->draw(painter, rect());
    // A picture that was decoded already comes with the drawing itself, when the layout must not change.
    if (!hadPicture && picture() && _face->options().keepsAspect) {
        // The zero timer puts the layout change off until the painting is over.
        QTimer::singleShot(0, this, &KivCachedImage::_showState);
    }
}

void KivCachedImage::resizeEvent(QResizeEvent* /*event*/) {
    _retryArea->setGeometry(rect());
}

void KivCachedImage::_showState() {
    _retryArea->setVisible(_face->offersRetry());
    const QSize imageSize = picture() ? picture()->intrinsicSize() : QSize();
    // The layout is asked to update only when the image size has really changed, so a mere
    // repaint, such as a new animation frame, does not cause a relayout.
    if (std::exchange(_imageSize, imageSize) != imageSize && _face->options().keepsAspect) {
        updateGeometry();
    }
    update();
}

void addCachedImage(ui::RowLayout& row, const QRect& box, CachedImageOptions options, const QString& name,
                    ui::Gestures gestures) {
    // Read before `options` is moved away.
    const int radius = options.cornerRadius;
    // The closures for painting, animating and tapping share the face, which lives as long as one
    // of them does.
    const auto face = std::make_shared<CachedImageFace>(std::move(options), row.repainter());
    face->refresh();
    face->turnWithRow();
    row.paint(box, [face](QPainter& painter, const QRect& rect) { face->draw(painter, rect); });
    row.animateWhile([face] { return face->isWaiting(); });

    // A tap retries while a retry is offered. Otherwise the image's own handler runs, or the row's
    // if it has none, so a tap on the image still acts like one on the row.
    gestures.onTap = [face, onTap = gestures.onTap ? gestures.onTap : row.gestures().onTap] {
        if (face->offersRetry()) {
            face->loader().reload();
        } else if (onTap) {
            onTap();
        }
    };
    row.region(name, {.rect = box, .gestures = std::move(gestures), .radius = radius});
}

} // namespace quorvia
