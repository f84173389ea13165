#include "shared/components/kit/list/row_layout.h"

#include "shared/components/kit/content/indicators.h"
#include "shared/components/kit/theme/painting.h"

#include <QPainter>
#include <QStyle>

#include <algorithm>

namespace quorvia::ui {
namespace {

constexpr int kSide = 16;
constexpr int kGap = 12;

QRect placeIn(const QRect& box, QSize size, Qt::Alignment alignment) {
    size.setWidth(std::clamp(box.width(), 0, size.width()));
    return QStyle::alignedRect(Qt::LeftToRight, (alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter, size, box);
}

} // namespace

RowLayout::RowLayout(int width, int height, Action repaint) : _size(width, height), _repaint(std::move(repaint)) {}

void RowLayout::setGestures(Gestures gestures, bool highlight) {
    _gestures = std::move(gestures);
    _highlights = highlight && !_gestures.isEmpty();
}

void RowLayout::paint(const QRect& box, Painter painter, const QString& name) {
    _strokes.emplace_back(box, std::move(painter));
    if (!name.isEmpty()) {
        _items.push_back({name, box});
    }
}

QRect RowLayout::text(const QRect& box, const QString& text, const TextStyle& style, Qt::Alignment alignment) {
    const QString line = fitLine(text, style, box.width());
    const QRect taken = placeIn(box, {style.widthOf(line), style.lineHeight()}, alignment);
    paint(taken, [line, style](QPainter& painter, const QRect& rect) { drawLine(painter, rect, line, style); }, text);
    return taken;
}

QRect RowLayout::paragraph(QPoint topLeft, int width, const QString& text, const TextStyle& style, int maxLines) {
    const TextBlock block(text, style, width, maxLines);
    const QRect taken(topLeft, block.size());
    paint(taken, [block](QPainter& painter, const QRect& rect) { block.draw(painter, rect.topLeft()); }, text);
    return taken;
}

QRect RowLayout::pill(const QRect& box, const QString& text, QColor fill, Qt::Alignment alignment) {
    const QRect taken = placeIn(box, pillSize(text), alignment);
    paint(taken, [text, fill](QPainter& painter, const QRect& rect) { drawPill(painter, rect, text, fill); }, text);
    return taken;
}

QRect RowLayout::tag(const QRect& box, const QString& text, Tone tone, Qt::Alignment alignment) {
    const QRect taken = placeIn(box, tagSize(text), alignment);
    paint(taken, [text, tone](QPainter& painter, const QRect& rect) { drawTag(painter, rect, text, tone); }, text);
    return taken;
}

QRect RowLayout::button(const QRect& box, const QString& label, Action onPress, Tone tone, Qt::Alignment alignment) {
    const ToneColors colors = colorsOf(tone);
    const TextStyle style{13, 500, onPress ? colors.text : color::kDisabledText};
    const QRect taken = placeIn(box, {style.widthOf(label) + 28, 28}, alignment);
    this->box(taken, onPress ? colors.soft : color::kFill, 6);
    paint(taken, [label, style](QPainter& painter, const QRect& rect) {
        drawLine(painter, rect, label, style, Qt::AlignHCenter);
    });
    region(label, {.rect = taken, .gestures = {.onTap = std::move(onPress)}, .radius = 6});
    return taken;
}

void RowLayout::box(const QRect& box, QColor fill, int radius, QColor outline) {
    paint(box, [=](QPainter& painter, const QRect& rect) { drawBox(painter, rect, fill, radius, outline); });
}

void RowLayout::icon(const QRect& box, Icon icon, QColor color) {
    paint(box, [icon, color](QPainter& painter, const QRect& rect) { drawIcon(painter, rect, icon, color); });
}

void RowLayout::iconButton(const QRect& box, Icon icon, const QString& toolTip, Action onPress) {
    this->icon(placeIn(box, {16, 16}, Qt::AlignHCenter), icon, onPress ? color::kIcon : color::kDisabledText);
    region(toolTip, {.rect = box, .gestures = {.onTap = std::move(onPress)}, .toolTip = toolTip});
}

void RowLayout::checkBox(const QRect& box, const QString& name, bool checked, bool enabled) {
    const QRect taken = placeIn(box, {18, 18}, Qt::AlignHCenter);
    paint(taken, [=](QPainter& painter, const QRect& rect) { drawCheckBox(painter, rect, checked, enabled); });
    if (!name.isEmpty()) {
        _items.push_back({.name = name, .rect = taken, .enabled = enabled, .checked = checked});
    }
}

void RowLayout::animateWhile(std::function<bool()> running) {
    _animatedWhile.push_back(std::move(running));
}

bool RowLayout::isAnimated() const {
    return _animated || std::ranges::any_of(_animatedWhile, [](const auto& running) { return running(); });
}

void RowLayout::spinner(const QRect& box) {
    _animated = true;
    paint(
        box, [](QPainter& painter, const QRect& rect) { drawSpinner(painter, rect, color::kFocus); },
        kBusyName.toString());
}

void RowLayout::region(const QString& name, Region region) {
    if (!name.isEmpty()) {
        _items.push_back({.name = name, .rect = region.rect, .enabled = !region.gestures.isEmpty()});
    }
    region.name = name;
    _regions.push_back(std::move(region));
}

QRect RowLayout::tile(const RowTile& tile) {
    const bool hasPicture = tile.leading || tile.icon;
    setHeight(std::max(tile.subtitle.isEmpty() ? 48 : 60, hasPicture ? tile.leadingSize + 16 : 0));
    QRect free = rect().adjusted(kSide, 0, -kSide, 0);
    const auto takeLeft = [&free](QSize size) {
        const QRect taken = placeIn(free, size, Qt::AlignLeft);
        free.setLeft(taken.right() + 1 + kGap);
        return taken;
    };
    if (tile.checked) {
        checkBox(takeLeft({18, 18}), {}, *tile.checked, tile.enabled);
    }
    if (hasPicture) {
        const auto plate = [icon = tile.icon](QPainter& painter, const QRect& rect) {
            drawIconPlate(painter, rect, icon, Tone::Accent);
        };
        paint(takeLeft({tile.leadingSize, tile.leadingSize}), tile.leading ? tile.leading : Painter(plate),
              tile.leadingName);
    }
    if (tile.chevron) {
        icon(placeIn(free, {12, 12}, Qt::AlignRight), "chevron-right"_icon, color::kHintText);
        free.adjust(0, 0, -20, 0);
    }
    const QRect trailing = placeIn(free, {tile.trailingWidth, height()}, Qt::AlignRight);
    free.adjust(0, 0, tile.trailingWidth > 0 ? -tile.trailingWidth - kGap : 0, 0);
    if (!tile.value.isEmpty()) {
        const QRect value = text(free.adjusted(free.width() / 2, 0, 0, 0), tile.value, type::kCaption, Qt::AlignRight);
        free.setRight(value.left() - kGap);
    }
    _addTileTexts(tile, free);
    return trailing;
}

void RowLayout::_addTileTexts(const RowTile& tile, const QRect& room) {
    const int middle = height() / 2;
    const QRect first = tile.subtitle.isEmpty() ? room : QRect(room.x(), middle - 20, room.width(), 20);
    const int tagRoom = tile.tag.isEmpty() ? 0 : tagSize(tile.tag).width() + 8;
    const QRect title = text(first.adjusted(0, 0, -tagRoom, 0), tile.title,
                             type::kBody.in(tile.enabled ? color::kText : color::kHintText));
    if (!tile.title.isEmpty()) {
        _items.back().enabled = tile.enabled;
        _items.back().checked = tile.checked;
    }
    if (tagRoom > 0) {
        tag(first.adjusted(title.width() + 8, 0, 0, 0), tile.tag, tile.tagTone);
    }
    if (!tile.subtitle.isEmpty()) {
        text({room.x(), middle + 2, room.width(), 18}, tile.subtitle, type::kCaption);
    }
}

void RowLayout::sectionHeader(const QString& title) {
    setHeight(32);
    text(rect().adjusted(kSide, 6, -kSide, 0), title, type::kCaption);
}

void RowLayout::draw(QPainter& painter, QColor veil) const {
    if (_background.isValid()) {
        painter.fillRect(rect(), _background);
    }
    if (_highlights && veil.alpha() > 0) {
        painter.fillRect(rect(), veil);
    }
    if (_dividerIndent) {
        // It ends where the row's content ends, as the dividers of a column of tiles do.
        const int end = width() - std::min(*_dividerIndent, kSide);
        painter.fillRect(*_dividerIndent, height() - 1, end - *_dividerIndent, 1, color::kDivider);
    }
    for (const auto& [box, stroke] : _strokes) {
        painter.save();
        stroke(painter, box);
        painter.restore();
    }
}

int RowLayout::regionAt(QPoint point) const {
    int index = int(_regions.size()) - 1;
    while (index >= 0 && !_regions[index].rect.contains(point)) {
        --index;
    }
    return index;
}

} // namespace quorvia::ui
