/*
 * Places the back arrow, title and actions of a bar by hand instead of through a layout. Their
 * contents may change later; Qt then reports a layout request, and event() runs _arrange() again,
 * as it does on resize and show.
 */
#include "shared/components/kit/navigation/title_bar.h"

#include "shared/components/kit/content/label.h"
#include "shared/components/kit/controls/buttons.h"
#include "shared/components/kit/theme/app_theme.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>

namespace quorvia::ui {
namespace {

constexpr int kEdge = 12;
constexpr int kGap = 8;

} // namespace

TitleBar::TitleBar(Condition canGoBack, Action onBack)
    : _back(shownWhile(std::move(canGoBack), iconButton("arrow-left"_icon, u"返回"_s, std::move(onBack)))) {
    for (QWidget* child : std::initializer_list<QWidget*>{_back, _title, _actions}) {
        child->setParent(this);
    }
    setFixedHeight(AppTheme::light().titleBar.height);
    setDark(false);
}

void TitleBar::setTitle(Text title, Text subtitle) {
    // Read through a lambda rather than once, because the colour lives in the bar's palette, which
    // setDark() can change after the label is made.
    const auto style = [this] { return AppTheme::light().titleBar.title.in(palette().windowText().color()); };
    const LabelOptions line{.lines = 1, .alignment = Qt::AlignHCenter};
    _centred = true;
    _title->setContent(column(
        {label(std::move(title), style, line), subtitle.isGiven() ? label(subtitle, type::kCaption, line) : nullptr},
        {.gap = 0}));
}

void TitleBar::setTitleContent(QWidget* content) {
    _centred = false;
    _title->setContent(content);
}

void TitleBar::setActions(const Items& actions) {
    _actions->setContent(row(actions, {.gap = 4}));
}

void TitleBar::setDark(bool dark) {
    _dark = dark;
    QPalette colors = palette();
    colors.setColor(QPalette::WindowText, dark ? color::kWhite : AppTheme::light().titleBar.title.color);
    setPalette(colors);
}

void TitleBar::_arrange() {
    _back->move(kEdge, (height() - _back->height()) / 2);
    const int actionsWidth = _actions->sizeHint().width();
    _actions->setGeometry(width() - kEdge - actionsWidth, 0, actionsWidth, height());

    // isHidden() asks about the arrow itself, so the answer holds even while the bar is not on
    // screen yet. QRect::right() is the last pixel inside, hence the + 1.
    const int left = _back->isHidden() ? kEdge + 4 : _back->geometry().right() + 1 + kGap;
    const int room = std::max(0, _actions->x() - (actionsWidth > 0 ? kGap : 4) - left);
    const int titleWidth = _centred ? std::min(room, _title->sizeHint().width()) : room;
    const int titleHeight = std::min(height(), _title->heightForWidth(titleWidth));
    // A centred title gives way sideways when the actions need the space. On a bar 400 wide
    // without arrow, actions 150 wide start at 238 and leave room = 214 from left = 16; a title of
    // 200 would start at 100, but is clamped to 30. titleWidth never exceeds room, which keeps the
    // clamp bounds in order.
    _title->setGeometry(std::clamp((width() - titleWidth) / 2, left, left + room - titleWidth),
                        (height() - titleHeight) / 2, titleWidth, titleHeight);
}

bool TitleBar::event(QEvent* event) {
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize || event->type() == QEvent::Show) {
        _arrange();
    }
    return QWidget::event(event);
}

void TitleBar::paintEvent(QPaintEvent*) {
    // A dark bar paints nothing, so the page's own background shows through.
    if (!_dark) {
        QPainter painter(this);
        painter.fillRect(rect(), AppTheme::light().titleBar.background);
        painter.fillRect(0, height() - 1, width(), 1, color::kDivider);
    }
}

} // namespace quorvia::ui
