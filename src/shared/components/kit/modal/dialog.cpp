#include "shared/components/kit/modal/dialog.h"

#include "shared/components/kit/content/label.h"
#include "shared/components/kit/controls/buttons.h"
#include "shared/components/kit/layout/scroller.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

#include <optional>
#include <utility>

namespace quorvia::ui {
namespace {

constexpr int kPadding = 24;
constexpr int kWindowMargin = 24;
constexpr int kHandleHeight = 20;

/// The grip of a sheet: it reports how far it has been dragged down.
class DragHandle final : public QWidget {
public:
    DragHandle(std::function<void(int)> onDrag, std::function<void(int)> onRelease)
        : _onDrag(std::move(onDrag)), _onRelease(std::move(onRelease)) {
        setFixedHeight(kHandleHeight);
        setCursor(Qt::OpenHandCursor);
        setAccessibleName(u"拖动以关闭"_s);
    }

private:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        constexpr QSize kGrip(36, 4);
        const QRect grip(QPoint((width() - kGrip.width()) / 2, (height() - kGrip.height()) / 2), kGrip);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color::kOutline);
        painter.drawRoundedRect(grip, 2, 2);
    }

    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) {
            _start = event->globalPosition().toPoint().y();
            setCursor(Qt::ClosedHandCursor);
        }
    }

    void mouseMoveEvent(QMouseEvent* event) override {
        if (_start) {
            _onDrag(event->globalPosition().toPoint().y() - *_start);
        }
    }

    void mouseReleaseEvent(QMouseEvent* event) override {
        if (const std::optional<int> start = std::exchange(_start, std::nullopt)) {
            setCursor(Qt::OpenHandCursor);
            _onRelease(event->globalPosition().toPoint().y() - *start);
        }
    }

    std::function<void(int)> _onDrag;
    std::function<void(int)> _onRelease;
    std::optional<int> _start;
};

} // namespace

Dialog::Dialog(Text title) : Dialog(std::move(title), false) {}

Dialog::Dialog(Text title, bool hasCloseButton) : Modal({}), _hasCloseButton(hasCloseButton) {
    setPanel(column({_handle, _title, expanded(_body), _actions}, {.gap = 0, .padding = {0, 16}}));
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

void Sheet::showDragHandle() {
    setHandle(
        new DragHandle([this](int distance) { _dragBy(distance); }, [this](int distance) { _release(distance); }));
}

QRect Sheet::placePanel() const {
    const QRect room = rect().marginsRemoved({16, 64, 16, 16});
    return QStyle::alignedRect(Qt::LeftToRight, Qt::AlignHCenter | Qt::AlignBottom, panelSize(room.size()), room)
        .translated(0, _dragOffset);
}

void Sheet::_dragBy(int distance) {
    _dragOffset = std::max(0, distance);
    panel()->setGeometry(placePanel());
    update();
}

void Sheet::_release(int distance) {
    // A quarter of the way down is meant as a dismissal; less springs back.
    if (distance > panel()->height() / 4) {
        back();
    }
    _dragBy(0);
}

} // namespace quorvia::ui
