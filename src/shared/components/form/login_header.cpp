/*
 * Lays out a title, an optional badge above it and an optional text button in the corner, and
 * paints a gradient band behind them. The constructor fixes the height and builds the children.
 * The glow behind the badge belongs to the header's own painting, so it can reach beyond the
 * badge's box.
 */
#include "shared/components/form/login_header.h"

#include "shared/components/kit/kit.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

namespace quorvia {

namespace {

constexpr int kBadgeSize = 56;
constexpr int kBadgeRadius = 18;
constexpr int kBadgeIconSize = 30;
constexpr int kSideMargin = 38;
constexpr QColor kGradientEnd = ui::rgb(0xEAF8FF);

void drawBadge(QPainter& painter, const QRect& box) {
    // (56 - 30) / 2 leaves 13 pixels on each side of the icon.
    constexpr int kInset = (kBadgeSize - kBadgeIconSize) / 2;
    ui::drawBox(painter, box, ui::color::kAccent, kBadgeRadius);
    ui::drawIcon(painter, box.adjusted(kInset, kInset, -kInset, -kInset), "buildings-fill"_icon, ui::color::kWhite);
}

// The radius is 56 * 0.8 = 44.8, so the glow reaches about 17 pixels past the badge's half width
// of 28. The colour is even over the inner 30 percent and then fades to nothing at the rim.
void drawGlow(QPainter& painter, QPointF center) {
    QRadialGradient glow(center, kBadgeSize * 0.8);
    glow.setColorAt(0.3, ui::withOpacity(ui::color::kAccent, 32));
    glow.setColorAt(1, ui::withOpacity(ui::color::kAccent, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    painter.drawEllipse(center, glow.radius(), glow.radius());
}

} // namespace

LoginHeader::LoginHeader(const Options& options)
    : _badge(options.showBadge ? ui::painted({kBadgeSize, kBadgeSize}, drawBadge) : nullptr),
      _topRadius(options.topRadius) {
    // Without a handler the action is shown disabled, whatever `actionEnabled` says.
    const ui::Condition enabled = options.onAction ? options.actionEnabled : ui::Condition(false);
    QWidget* action = options.actionLabel.isGiven()
                          ? ui::textButton(options.actionLabel, options.onAction, {.enabled = enabled})
                          : nullptr;
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFixedHeight(options.showBadge ? 258 : 142);
    setContent(ui::column(
        {
            ui::row({ui::spacer(), action}, {.padding = {0, 12, 24, 0}}),
            ui::spacer(),
            ui::column({_badge, ui::label(options.title, ui::type::kDisplay, {.lines = 1})},
                       {.gap = 22, .padding = {kSideMargin, 0, kSideMargin, options.showBadge ? 36 : 20}}),
        },
        {.gap = 0}));
}

void LoginHeader::paintEvent(QPaintEvent* /*event*/) {
    QLinearGradient band(0, 0, 1, 1);
    // In this mode the coordinates run from 0 to 1 over the painted shape, so the gradient goes
    // from corner to corner at any size.
    band.setCoordinateMode(QGradient::ObjectMode);
    band.setColorAt(0, ui::withOpacity(ui::color::kAccent, 16));
    band.setColorAt(0.5, ui::color::kWhite);
    band.setColorAt(1, kGradientEnd);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(band);
    // The shape extends below the widget by the radius, so its lower corners are clipped off and
    // only the upper ones look round. With a radius of 0 it is a plain rectangle.
    painter.drawRoundedRect(rect().adjusted(0, 0, 0, _topRadius), _topRadius, _topRadius);
    if (_badge) {
        // The badge sits inside nested layouts, so its centre is mapped to the header's
        // coordinates.
        drawGlow(painter, _badge->mapTo(this, _badge->rect().center()) + QPoint(0, 8));
    }
}

} // namespace quorvia
