/*
 * Builds filled, rounded containers and the cards, sections and banners made from them. Content is
 * first padded and, if it has gestures, made tappable; the result then goes into a surface that
 * paints the fill and outline behind it. Cards and banners take this path with the same radius for
 * both layers, and sections are cards around a divided column.
 */
#include "shared/components/kit/content/surfaces.h"

#include "shared/components/kit/binding/bind.h"
#include "shared/components/kit/content/indicators.h"
#include "shared/components/kit/content/label.h"
#include "shared/components/kit/input/pressable.h"
#include "shared/components/kit/layout/layers_layout.h"

#include <QPainter>

namespace quorvia::ui {
namespace {

constexpr int kCardRadius = 12;

class Surface final : public QWidget {
public:
    Surface(QColor outline, int radius) : _outline(outline), _radius(radius) {}

    void setFill(QColor fill) {
        // The exchange stores the new fill and returns the old one, so a sync that brings the same
        // colour causes no repaint.
        if (std::exchange(_fill, fill) != fill) {
            update();
        }
    }

private:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        drawBox(painter, rect(), _fill, _radius, _outline);
    }

    QColor _fill;
    QColor _outline;
    int _radius;
};

/// Padded content that lights up from edge to edge when it has gestures.
QWidget* inside(QWidget* child, Insets padding, Text name, Gestures gestures, int radius) {
    // The padding goes inside the tappable layer; put around it, the highlight would stop short of
    // the edges.
    QWidget* content = padded(padding, child);
    return gestures.isEmpty() ? content : tappable(std::move(name), content, std::move(gestures), radius);
}

} // namespace

QWidget* surface(QWidget* child, const SurfaceOptions& options) {
    auto* surface = wrap(new Surface(options.outline, options.radius), child, options.padding);
    bindValue(surface, options.fill, &Surface::setFill);
    return surface;
}

QWidget* card(QWidget* child, const CardOptions& options) {
    const Gestures gestures{.onTap = options.onTap, .onMenu = options.onMenu};
    // The padding is handed to the inner layer and the surface gets none, so it is not applied
    // twice. A toned card trades its outline for a soft fill: the default QColor is an invalid
    // colour.
    return surface(inside(child, options.padding, options.name, gestures, kCardRadius),
                   {.fill = options.tone ? colorsOf(*options.tone).soft : color::kSurface,
                    .outline = options.tone ? QColor() : color::kDivider,
                    .radius = kCardRadius});
}

QWidget* sectionHeader(Text title, QWidget* trailing) {
    return row({expanded(label(std::move(title), type::kSecondary, {.lines = 1})), trailing}, {.padding = {4, 0}});
}

QWidget* section(Text title, const Items& tiles) {
    return column({sectionHeader(std::move(title)), section(tiles)}, {.gap = 8});
}

QWidget* section(const Items& tiles) {
    // The title overload above ends up here too, so both kinds of section share this card.
    return card(column(tiles, {.dividerIndent = 12}), {.padding = 4});
}

QWidget* banner(const BannerOptions& options) {
    // A function and not a colour, so that icon and text follow a bound tone at each sync. It
    // copies the tone because it outlives this call, while the options are only a reference.
    const auto ink = [tone = options.tone] { return colorsOf(tone()).text; };
    const auto text = [&](const Text& words, TextStyle style) {
        // The style is captured by value for the same reason; only the ink is worked out anew.
        // Words that are not given produce no label.
        return words.isGiven() ? label(words, [ink, style] { return style.in(ink()); }) : nullptr;
    };
    QWidget* symbol = options.icon.isGiven() ? icon(options.icon, 16, ink) : nullptr;
    QWidget* words =
        column({text(options.title, type::kBody.bold()), text(options.text, type::kSecondary)}, {.gap = 2});
    QWidget* message =
        row({symbol ? padded({0, options.title.isGiven() ? 2 : 1, 0, 0}, symbol) : nullptr, expanded(words)},
            {.gap = 10, .align = Align::Start});
    // A band has square corners. The value goes to both the tappable layer and the surface, so the
    // highlight keeps to the painted shape.
    const int radius = options.band ? 0 : 10;
    // The tappable layer is named after the title, or after the text when no title is given. The
    // trailing widget lies inside that layer, beside the message.
    return surface(inside(row({message, options.trailing}), options.band ? Insets(16, 8) : Insets(14, 12),
                          options.title.isGiven() ? options.title : options.text, {.onTap = options.onTap}, radius),
                   {.fill = [tone = options.tone] { return colorsOf(tone()).soft; }, .radius = radius});
}

} // namespace quorvia::ui
