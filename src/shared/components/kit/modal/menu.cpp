#include "shared/components/kit/modal/menu.h"

#include "shared/components/kit/binding/bind.h"
#include "shared/components/kit/input/pressable.h"
#include "shared/components/kit/layout/scroller.h"
#include "shared/components/kit/modal/modal.h"
#include "shared/components/kit/theme/painting.h"

#include <QKeyEvent>
#include <QPainter>

#include <algorithm>
#include <memory>

namespace quorvia::ui {
namespace {

constexpr int kWindowMargin = 8;
constexpr int kTallest = 480;
constexpr int kWidest = 360;

class MenuEntry final : public Pressable {
public:
    MenuEntry(const MenuItem& item, int height, bool hasIconColumn, Action onTap)
        : Pressable({.onTap = std::move(onTap)}), _item(item), _textLeft(hasIconColumn ? 38 : 12) {
        setFixedHeight(height);
        setAccessibleName(item.text);
        setEnabled(item.enabled);
        setCheckable(item.checked);
        setChecked(item.checked);
    }

    QSize sizeHint() const override { return {_textLeft + type::kBody.widthOf(_item.text) + _rightRoom(), height()}; }

private:
    [[nodiscard]] int _rightRoom() const { return _item.checked ? 40 : 16; }

    void paintEvent(QPaintEvent*) override {
        QColor ink = _item.checked ? color::kAccentText : color::kText;
        if (!isEnabled()) {
            ink = color::kDisabledText;
        } else if (_item.danger) {
            ink = color::kRedText;
        }
        QPainter painter(this);
        drawBox(painter, rect(), showsFocus() ? color::kPressed : veil(), 6);
        drawIcon(painter, {12, 0, 16, height()}, _item.icon, ink);
        drawLine(painter, rect().adjusted(_textLeft, 0, -_rightRoom(), 0), _item.text, type::kBody.in(ink));
        if (_item.checked) {
            drawIcon(painter, {width() - 28, 0, 16, height()}, "check2"_icon, ink);
        }
    }

    MenuItem _item;
    int _textLeft;
};

class Menu final : public Modal {
public:
    /// The anchor is in the window's coordinates.
    Menu(QWidget* context, const QRect& anchor, const MenuItems& items, MenuOptions options)
        : Modal({.dimsPage = false, .radius = 10, .shadow = 16}),
          _context(context),
          _anchor(anchor),
          _options(options) {
        const bool hasIcons = std::ranges::any_of(items, [](const MenuItem& item) { return item.shown && item.icon; });
        Items entries;
        for (int index = 0; index < int(items.size()); ++index) {
            const MenuItem& item = items[index];
            if (!item.shown) {
                continue;
            }
            if (item.dividerBefore && !entries.empty()) {
                entries.emplace_back(padded({8, 4}, divider()));
            }
            entries.emplace_back(new MenuEntry(item, options.itemHeight, hasIcons,
                                               [this, index, action = item.onChosen] { _choose(index, action); }));
        }
        setPanel(padded({0, 5}, ui::scroll(column(entries, {.gap = 0, .padding = {5, 0}}))));
    }

private:
    void _choose(int index, const Action& action) {
        pop(index);
        react(_context, action);
    }

    QRect placePanel() const override {
        const QRect room = rect().marginsRemoved(Insets(kWindowMargin));
        const int width =
            std::min(room.width(), std::max(_options.minWidth, std::min(panel()->sizeHint().width(), kWidest)));
        const int wanted = std::min(panelHeight(width), kTallest);
        const int below = room.bottom() - _anchor.bottom();
        const int above = _anchor.top() - room.top();
        const bool opensDown = wanted <= below || below >= above;
        // At a point the menu may slide over it; a widget that it belongs to stays uncovered.
        const int height = std::min(wanted, _anchor.width() > 1 ? std::max(below, above) : room.height());
        const int x = _anchor.left() + width > room.right() ? _anchor.right() + 1 - width : _anchor.left();
        const int y = opensDown ? _anchor.bottom() + 1 : _anchor.top() - height;
        return {std::max(room.left(), std::min(x, room.right() + 1 - width)),
                std::max(room.top(), std::min(y, room.bottom() + 1 - height)), width, height};
    }

    void opened() override {
        for (auto* entry : findChildren<QAbstractButton*>()) {
            if (entry->isChecked()) {
                ensureVisible(entry);
            }
        }
    }

    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up) {
            focusNextPrevChild(event->key() == Qt::Key_Down);
        } else {
            Modal::keyPressEvent(event);
        }
    }

    QPointer<QWidget> _context;
    QRect _anchor;
    MenuOptions _options;
};

Task<std::optional<int>> open(QWidget* context, const QRect& anchor, const MenuItems& items, MenuOptions options) {
    const Navigator* navigator = Navigator::of(context);
    if (!navigator || std::ranges::none_of(items, &MenuItem::shown)) {
        return Task<std::optional<int>>::ready();
    }
    const QRect local(navigator->mapFromGlobal(anchor.topLeft()), anchor.size());
    return present<int>(context, new Menu(context, local, items, options));
}

} // namespace

Task<std::optional<int>> showMenu(QWidget* context, QPoint position, MenuItems items, MenuOptions options) {
    return open(context, {position, QSize(1, 1)}, items, options);
}

Task<std::optional<int>> showMenuUnder(QWidget* anchor, MenuItems items, MenuOptions options) {
    const QRect box(anchor->mapToGlobal(QPoint()), anchor->size());
    return open(anchor, box.adjusted(0, -4, 0, 4), items, options);
}

QWidget* menuButton(Value<Icon> icon, Text toolTip, std::function<MenuItems()> items,
                    const IconButtonOptions& options) {
    const auto button = std::make_shared<QWidget*>();
    const auto openMenu = [button, items = std::move(items)] { showMenuUnder(*button, items()); };
    *button = iconButton(std::move(icon), std::move(toolTip), openMenu, options);
    return *button;
}

} // namespace quorvia::ui
