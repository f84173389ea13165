#include "shared/components/kit/layout/boxes.h"

#include "shared/components/kit/layout/flex_layout.h"
#include "shared/components/kit/layout/layers_layout.h"
#include "shared/components/kit/layout/wrapping_layouts.h"
#include "shared/components/kit/theme/colors.h"

#include <QPainter>

#include <algorithm>

namespace quorvia::ui {
namespace {

constexpr int kDividerEndInset = 12;

class DividedColumn final : public QWidget {
public:
    explicit DividedColumn(int indent) : _indent(indent) {}

private:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const auto entries = static_cast<ItemLayout*>(layout())->present();
        for (std::size_t index = 1; index < entries.size(); ++index) {
            const int y = (entries[index - 1]->widget()->geometry().bottom() + entries[index]->widget()->y()) / 2;
            painter.fillRect(_indent, y, width() - _indent - std::min(_indent, kDividerEndInset), 1, color::kDivider);
        }
    }

    int _indent;
};

class Hairline final : public QWidget {
public:
    explicit Hairline(int indent) : _indent(indent) {}

private:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect().adjusted(_indent, 0, 0, 0), color::kDivider);
    }

    int _indent;
};

template <class Layout, class Options>
QWidget* filled(QWidget* box, const Items& items, const Options& options) {
    (new Layout(box, options))->add(items);
    return box;
}

} // namespace

Item expanded(QWidget* widget, int flex) {
    Item item(widget);
    item.flex = flex;
    return item;
}

Item spacer() {
    return expanded(new QWidget);
}

Item gap(int pixels) {
    Item item;
    item.gap = pixels;
    return item;
}

Item aligned(Align align, QWidget* widget) {
    Item item(widget);
    item.align = align;
    return item;
}

QWidget* column(const Items& items, const BoxOptions& options) {
    QWidget* box = options.dividerIndent ? new DividedColumn(*options.dividerIndent) : new QWidget;
    return filled<ColumnLayout>(box, items, options);
}

QWidget* row(const Items& items, const BoxOptions& options) {
    return filled<RowBoxLayout>(new QWidget, items, options);
}

QWidget* flow(const Items& items, const BoxOptions& options) {
    return filled<FlowLayout>(new QWidget, items, options);
}

QWidget* grid(const Items& items, const GridOptions& options) {
    return filled<CellGridLayout>(new QWidget, items, options);
}

QWidget* padded(Insets padding, QWidget* child) {
    return wrap(new QWidget, child, padding);
}

QWidget* centered(QWidget* child) {
    QWidget* box = layers({{child, Qt::AlignCenter}});
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    return box;
}

QWidget* widthCap(QWidget* child, int maxWidth) {
    QWidget* box = layers({{sized({.maxWidth = maxWidth}, child), Qt::AlignJustify}});
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return box;
}

QWidget* sized(const Extent& extent, QWidget* child) {
    auto* box = new QWidget;
    (new LayersLayout(box, {}, LayersLayout::Mode::Stretch))->addLayer({child});
    box->setMinimumSize(extent.width.value_or(0), extent.height.value_or(0));
    box->setMaximumSize(extent.width.value_or(extent.maxWidth.value_or(QWIDGETSIZE_MAX)),
                        extent.height.value_or(extent.maxHeight.value_or(QWIDGETSIZE_MAX)));
    box->setSizePolicy(extent.width ? QSizePolicy::Fixed : QSizePolicy::Preferred,
                       extent.height || extent.maxHeight ? QSizePolicy::Maximum : QSizePolicy::Preferred);
    return box;
}

QWidget* layers(const std::vector<Layer>& layers) {
    auto* box = new QWidget;
    auto* layout = new LayersLayout(box);
    for (const Layer& layer : layers) {
        layout->addLayer(layer);
    }
    return box;
}

QWidget* divider(int indent) {
    auto* line = new Hairline(indent);
    line->setFixedHeight(1);
    return line;
}

QWidget* verticalDivider() {
    auto* line = new Hairline(0);
    line->setFixedWidth(1);
    line->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
    return line;
}

} // namespace quorvia::ui
