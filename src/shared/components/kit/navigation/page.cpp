/*
 * Lays a screen out as a column of title bar, body and footer, with a floating button layered over
 * the bottom right of the body. The constructor places empty slots and a hidden title bar; the
 * setters fill them, so their order does not matter. Giving a title, title content or actions also
 * reveals the bar.
 */
#include "shared/components/kit/navigation/page.h"

#include "shared/components/kit/content/surfaces.h"
#include "shared/components/kit/layout/flex_layout.h"
#include "shared/components/kit/navigation/navigator.h"
#include "shared/components/kit/navigation/title_bar.h"
#include "shared/components/kit/theme/app_theme.h"

#include <QPainter>

namespace quorvia::ui {

// The arrow shows on a pushed page that is not the navigator's first route. isPushed() is tested
// first, so the lambda looks up no navigator for an embedded page.
Page::Page()
    : _background(AppTheme::light().pageBackground),
      _titleBar(new TitleBar([this] { return isPushed() && Navigator::of(this)->routes().front() != this; },
                             [this] { back(); })),
      _body(new Slot),
      _footer(new Slot),
      _floating(new Slot) {
    _titleBar->hide();
    _body->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    QWidget* middle = layers({{_body}, {_floating, Qt::AlignRight | Qt::AlignBottom, 12}});
    (new ColumnLayout(this, {.gap = 0}))->add({_titleBar, middle, _footer});
}

TitleBar& Page::_shownTitleBar() {
    _titleBar->show();
    return *_titleBar;
}

void Page::setTitle(Text title, Text subtitle) {
    _shownTitleBar().setTitle(std::move(title), std::move(subtitle));
}

void Page::setTitleContent(QWidget* content) {
    _shownTitleBar().setTitleContent(content);
}

void Page::setActions(const Items& actions) {
    _shownTitleBar().setActions(actions);
}

void Page::setBody(QWidget* body) {
    _body->setContent(body);
}

void Page::setFooter(QWidget* footer, Condition shown) {
    QWidget* bar = surface(column({divider(), padded({24, 12}, widthCap(footer))}, {.gap = 0}));
    _footer->setContent(shownWhile(std::move(shown), bar));
}

void Page::setFloatingButton(QWidget* button) {
    _floating->setContent(button);
}

void Page::setBackground(QColor color) {
    _background = color;
    // QColor lightness runs from 0 to 255: black (0) makes the bar dark, while exactly 80 keeps it
    // light.
    _titleBar->setDark(color.lightness() < 80);
    requestSync();
    update();
}

void Page::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), _background);
}

} // namespace quorvia::ui
