/*
 * Builds the small painted widgets, nearly all on one canvas that delegates its painting to a
 * stored function. Values pass through a helper that snapshots them at sync time and installs a
 * new paint function when the snapshot differs, so painting itself never asks a bound value.
 * Text-bearing ones are also resized and hidden by their text, and the busy ones get a running
 * ticker instead of bindings.
 */
#include "shared/components/kit/content/indicators.h"

#include "shared/components/kit/binding/bind.h"
#include "shared/components/kit/theme/animation.h"
#include "shared/components/kit/theme/painting.h"

#include <QPainter>

#include <algorithm>
#include <chrono>

namespace quorvia::ui {
namespace {

using Paint = std::function<void(QPainter&, const QRect&)>;

class Canvas final : public QWidget {
public:
    explicit Canvas(Paint paint) { _paint = std::move(paint); }

    void setPaint(Paint paint) {
        _paint = std::move(paint);
        update();
    }

private:
    void paintEvent(QPaintEvent*) override {
        // A canvas may start with an empty function and receive its real one later through
        // setPaint().
        if (_paint) {
            QPainter painter(this);
            painter.setOpacity(isEnabled() ? 1 : 0.4);
            _paint(painter, rect());
        }
    }

    Paint _paint;
};

/// Paints from the values as they were at the last sync, and again only when one of them changed.
template <class Draw, class... Values>
Canvas* canvasOf(Draw draw, Value<Values>... values) {
    auto* canvas = new Canvas({});
    auto follow = [=, shown = std::optional<std::tuple<Values...>>()]() mutable {
        // The empty optional differs from any tuple, so the first run always installs a paint
        // function.
        if (const std::tuple current(values()...); shown != current) {
            shown = current;
            canvas->setPaint([draw, current](QPainter& painter, const QRect& box) {
                std::apply([&](const Values&... each) { draw(painter, box, each...); }, current);
            });
        }
    };
    // With constants alone there is nothing to follow: one run paints them for good and no binding
    // is registered.
    anyBound(values...) ? onSync(canvas, follow) : follow();
    return canvas;
}

QWidget* square(int size, QWidget* widget) {
    widget->setFixedSize(size, size);
    return widget;
}

QWidget* animated(QWidget* widget) {
    widget->setAccessibleName(kBusyName.toString());
    (new Ticker(widget))->setRunning(true);
    return widget;
}

/// Sizes and names the widget after its text, and hides it while there is none.
QWidget* fittedTo(const Text& text, QSize (*sizeOf)(const QString&), QWidget* widget) {
    // The accessible name doubles as the record of the last text measured, so an unchanged text
    // causes no new layout. An empty first text matches the empty initial name and leaves the size
    // unset, which does not show because the widget is hidden then.
    bindValue(widget, text, [sizeOf](QWidget* target, const QString& value) {
        if (target->accessibleName() != value) {
            target->setAccessibleName(value);
            target->setFixedSize(sizeOf(value));
        }
    });
    return shownWhile(isNotEmpty(text), widget);
}

} // namespace

QWidget* spinner(int size, QColor color) {
    return animated(
        square(size, new Canvas([color](QPainter& painter, const QRect& box) { drawSpinner(painter, box, color); })));
}

QWidget* progressLine() {
    auto* line = new Canvas([](QPainter& painter, const QRect& box) {
        constexpr std::chrono::duration<double> kSweep(1.4);
        // The phase comes from the clock and not from a start time, so several lines sweep in
        // step. At 2.1 s it is 2.1 / 1.4 = 1.5, of which 0.5 remains.
        const double phase = std::fmod(std::chrono::steady_clock::now().time_since_epoch() / kSweep, 1);
        const double length = box.width() * 0.3;
        drawBox(painter, box, color::kAccentSoft);
        // The sweep starts just off the left edge and ends just past the right one, so the wrap is
        // not seen. In a box 100 wide the piece is 30 long: phase 0 puts it at -30, 0.5 at 35, and
        // near 1 at almost 100.
        drawBox(painter, QRectF(phase * (box.width() + length) - length, 0, length, box.height()), color::kAccent, 1);
    });
    line->setFixedHeight(2);
    line->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return animated(line);
}

QWidget* progressBar(Value<double> fraction, Tone tone) {
    const auto draw = [tone](QPainter& painter, const QRect& box, double done) {
        drawBox(painter, box, color::kDivider, box.height());
        if (done > 0) {
            // Any progress above zero is at least as wide as the bar is high, and anything over 1
            // is cut to the full width. In a 100 by 6 box, 0.01 gives 6, 0.5 gives 50 and 1.2
            // gives 100.
            const double width = std::max<double>(box.height(), box.width() * std::min(done, 1.0));
            drawBox(painter, QRectF(0, 0, width, box.height()), colorsOf(tone).solid, box.height());
        }
    };
    Canvas* bar = canvasOf(draw, std::move(fraction));
    bar->setFixedHeight(6);
    bar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return bar;
}

QWidget* badge(Value<int> count, QColor fill) {
    // A constant count becomes a constant text, which keeps the badge free of bindings for its
    // painting.
    const Text text = count.isBound() ? Text([count] { return badgeText(count()); }) : Text(badgeText(count()));
    const auto draw = [fill](QPainter& painter, const QRect& box, const QString& shown) {
        drawPill(painter, box, shown, fill);
    };
    return fittedTo(text, &pillSize, canvasOf(draw, text));
}

QWidget* dot(Value<QColor> color, int size) {
    const auto draw = [](QPainter& painter, const QRect& box, QColor fill) {
        drawBox(painter, box, fill, box.width());
    };
    return square(size, canvasOf(draw, std::move(color)));
}

QWidget* tag(Text text, Value<Tone> tone) {
    // Size, visibility and painting each read the text separately, so a bound function is asked
    // more than once per sync.
    return fittedTo(text, &tagSize, canvasOf(&drawTag, text, std::move(tone)));
}

QWidget* icon(Value<Icon> icon, int size, Value<QColor> color) {
    return square(size, canvasOf(&drawIcon, std::move(icon), std::move(color)));
}

QWidget* iconPlate(Value<Icon> icon, Value<Tone> tone, int size) {
    return square(size, canvasOf(&drawIconPlate, std::move(icon), std::move(tone)));
}

QWidget* painted(QSize size, Paint paint) {
    auto* canvas = new Canvas(std::move(paint));
    canvas->setFixedSize(size);
    // The function may read anything, so there are no values to compare and each sync repaints.
    onSync(canvas, [canvas] { canvas->update(); });
    return canvas;
}

} // namespace quorvia::ui
