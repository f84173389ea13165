/*
 * Builds a scrolling column of cards whose greatest width depends on the window's. That limit is a
 * bound value, so `resizeEvent()` requests a sync to have it worked out again.
 */
#include "features/mine/ui/wide_list_page.h"

namespace quorvia {

namespace {

constexpr int kWideWindow = 900;
constexpr int kListWidth = 760;

} // namespace

WideListPage::WideListPage() {
    setBackground(ui::color::kCanvas);
}

bool WideListPage::isWindowWide() const {
    return window()->width() >= kWideWindow;
}

QWidget* WideListPage::list(const ui::Items& items, ui::ScrollOptions options) {
    QWidget* cards = ui::column(items, {.gap = 12, .padding = {16, 16, 16, 32}});
    // A window 900 wide caps the column at 760, while at 899 `QWIDGETSIZE_MAX`, Qt's value for no
    // maximum, lifts the cap.
    ui::bindValue(cards, ui::Value<int>([this] { return isWindowWide() ? kListWidth : QWIDGETSIZE_MAX; }),
                  &QWidget::setMaximumWidth);
    return ui::scroll(ui::layers({{cards, Qt::AlignJustify}}), std::move(options));
}

void WideListPage::resizeEvent(QResizeEvent* event) {
    Page::resizeEvent(event);
    requestSync();
}

} // namespace quorvia
