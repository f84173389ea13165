/*
 * Draws an avatar as the picture from its address or file, else the preview, else an icon on a
 * coloured box. One face object holds the options and two image loaders, and both the widget and
 * the row painter draw through it. The face must be refreshed before it is first drawn, since only
 * that hands the sources to the loaders. The widget refreshes again at each sync if a source or
 * the icon is bound; the painter does so once.
 */
#include "shared/components/image/kiv_safe_avatar.h"

#include "shared/components/image/image_loader.h"
#include "shared/components/kit/binding/bind.h"
#include "shared/components/kit/theme/painting.h"

#include <QPainter>

#include <utility>

namespace quorvia {

/// What the widget and the painter share.
class AvatarFace {
public:
    AvatarFace(AvatarOptions options, const ui::Action& repaint)
        : _options(std::move(options)),
          _remote({.cornerRadius = _cornerRadius()}, repaint),
          _preview({.cornerRadius = _cornerRadius()}, repaint) {}

    [[nodiscard]] bool isBound() const {
        return _options.url.isBound() || _options.localPath.isBound() || _options.previewBytes.isBound() ||
               _options.icon.isBound();
    }

    /// Reads the options anew, and answers whether the look has changed.
    bool refresh() {
        const ui::Icon icon = _options.icon();
        const bool hasNewIcon = std::exchange(_icon, icon) != icon;
        const bool hasNewPreview = _preview.setSource({.bytes = _options.previewBytes()});
        const bool hasNewPicture = _remote.setSource({.url = _options.url(), .localPath = _options.localPath()});
        if (hasNewPicture) {
            _remote.clearPicture();
        }
        // All three were worked out beforehand, as joining the calls with || would skip a loader's
        // new source once the icon had changed.
        return hasNewIcon || hasNewPreview || hasNewPicture;
    }

    void draw(QPainter& painter, const QRect& box) {
        if (_remote.draw(painter, box) || _preview.draw(painter, box)) {
            return;
        }
        ui::drawBox(painter, box, _options.backgroundColor, _cornerRadius());
        // Whole-number steps keep the size even: a height of 40 gives 12 * 2 = 24, and 36 gives 10
        // * 2 = 20.
        const int size = _options.iconSize.value_or(box.height() * 3 / 10 * 2);
        const QPoint inset((box.width() - size) / 2, (box.height() - size) / 2);
        ui::drawIcon(painter, {box.topLeft() + inset, QSize(size, size)}, _icon, _options.iconColor);
    }

private:
    [[nodiscard]] qreal _cornerRadius() const { return _options.cornerRadius.value_or(QWIDGETSIZE_MAX); }

    // Must stay ahead of the loaders, whose initialisers read the corner radius from it.
    AvatarOptions _options;
    ui::Icon _icon;
    ImageLoader _remote;
    ImageLoader _preview;
};

KivSafeAvatar::KivSafeAvatar(AvatarOptions options) {
    // Reads the radius before the options are moved into the face.
    setFixedSize(2 * options.radius, 2 * options.radius);
    _face = std::make_unique<AvatarFace>(std::move(options), [this] { update(); });
    if (!_face->isBound()) {
        _face->refresh();
        return;
    }
    ui::onSync(this, [this] {
        if (_face->refresh()) {
            update();
        }
    });
}

KivSafeAvatar::~KivSafeAvatar() = default;

void KivSafeAvatar::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    _face->draw(painter, rect());
}

ui::Painter avatarPainter(AvatarOptions options, ui::Action repaint) {
    const auto face = std::make_shared<AvatarFace>(std::move(options), repaint);
    face->refresh();
    // The painter shares ownership of the face, which keeps the loaders alive as long as it is.
    return [face](QPainter& painter, const QRect& box) { face->draw(painter, box); };
}

} // namespace quorvia
