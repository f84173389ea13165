#include "shared/components/kit/modal/dialog.h"

#include "shared/components/kit/content/label.h"
#include "shared/components/kit/controls/buttons.h"
#include "shared/components/kit/layout/scroller.h"

#include <QStyle>

namespace quorvia::ui {
namespace {

constexpr int kPadding = 24;
constexpr int kWindowMargin = 24;

} // namespace

Dialog::Dialog(Text title) : Dialog(std::move(title), false) {}

Dialog::Dialog(Text title, bool hasCloseButton) : Modal({}), _hasCloseButton(hasCloseButton) {
    setPanel(column({_title, expanded(_body), _actions}, {.gap = 0, .padding = {0, 16}}));
    setTitle(std::move(title));
}

void Dialog::setTitle(Text title) {
    if (!title.isGiven() && !_hasCloseButton) {
        _title->setContent(nullptr);
        return;
    }
    QWidget* close = _hasCloseButton ? iconButton("x-lg"_icon, u"关闭"_s, [this] { back(); }, {.size = 32}) : nullptr;
    _title->setContent(
        row({expanded(label(std::move(title), type::kTitle, {.lines = 2})), close},
            {.padding = close ? Insets(kPadding, 0, 16, 6) : Insets(kPadding, 6), .justify = Align::End}));
}

void Dialog::setBody(QWidget* body) {
    _body->setContent(ui::scroll(padded({kPadding, 6, kPadding, 8}, body)));
}

void Dialog::setListBody(QWidget* body) {
    _body->setContent(body);
}

void Dialog::setActions(const Items& actions) {
    _actions->setContent(flow(actions, {.padding = {kPadding, 16, kPadding, 4}, .justify = Align::End}));
}

void Dialog::setPanelWidth(int width) {
    _width = width;
    panel()->updateGeometry();
}

void Dialog::setPanelHeight(int height) {
    _height = height;
    panel()->updateGeometry();
}

QWidget* Dialog::cancelButton(Text label) {
    return tonalButton(std::move(label), [this] { pop(); }, {.tone = Tone::Neutral});
}

QSize Dialog::panelSize(QSize room) const {
    const int width = std::min(_width, room.width());
    return {width, std::min(_height ? *_height : panelHeight(width), room.height())};
}

QRect Dialog::placePanel() const {
    const QRect room = rect().marginsRemoved(Insets(kWindowMargin));
    return QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, panelSize(room.size()), room);
}

Sheet::Sheet(Text title) : Dialog(std::move(title), true) {
    setPanelWidth(560);
}

QRect Sheet::placePanel() const {
    const QRect room = rect().marginsRemoved({16, 64, 16, 16});
    return QStyle::alignedRect(Qt::LeftToRight, Qt::AlignHCenter | Qt::AlignBottom, panelSize(room.size()), room);
}

} // namespace quorvia::ui
