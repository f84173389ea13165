/*
 * Draws a month of days as tappable cells with schedule dots, and turns taps and arrow presses
 * into callbacks. The caller's selected day decides which month is shown: an arrow reports the
 * first day of the neighbouring month through onMonth, and the grid moves once the selected day
 * has changed. The arrows, the title and the grid share one options object. At a sync the grid
 * rebuilds its cells if the month differs, then hands each cell its state.
 */
#include "features/collaboration/ui/schedules/schedule_month_calendar.h"

#include <QPainter>

#include <array>
#include <memory>

namespace quorvia {
namespace {

constexpr int kCellHeight = 48;
constexpr int kMaxDots = 3;
constexpr int kDotSize = 5;
constexpr int kDotGap = 3;
/// How far ahead the grid goes; it goes back to January 2020.
constexpr int kDaysAhead = 3650;

// Sunday comes first, in step with MonthLayout, whose lead counts from Sunday; starting on another
// day means changing both.
const std::array<QString, 7> kWeekdays{u"日"_s, u"一"_s, u"二"_s, u"三"_s, u"四"_s, u"五"_s, u"六"_s};

QString monthTitle(QDate month) {
    return QString::number(month.year()) + u"年"_s + QString::number(month.month()) + u"月"_s;
}

/// One day of the grid. It is a button to assistive technology, checked while it is the selected day.
class DayCell final : public ui::Pressable {
public:
    DayCell(QDate day, std::function<void(QDate)> onSelect)
        : ui::Pressable({.onTap = [day, onSelect = std::move(onSelect)] { onSelect(day); }}), _day(day) {
        setCheckable(true);
        setFixedHeight(kCellHeight);
        setFocusPolicy(Qt::TabFocus);
    }

    // Repaints only on a change, as a sync calls this for every cell. The test for an empty name
    // makes sure that the first call goes through and gives the cell its name for assistive
    // technology.
    void show(bool selected, bool today, int count) {
        if (selected == isChecked() && today == _today && count == _count && !accessibleName().isEmpty()) {
            return;
        }
        setChecked(selected);
        _today = today;
        _count = count;
        setAccessibleName(scheduleDayCellName(_day, count));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const int side = std::min(width() - 4, kCellHeight - 4);
        const QRect box(QPoint((width() - side) / 2, (height() - side) / 2), QSize(side, side));
        const bool selected = isChecked();
        if (selected) {
            ui::drawBox(painter, box, ui::color::kAccentText, 10);
        } else if (_today) {
            ui::drawBox(painter, box, ui::color::kTransparent, 10, ui::color::kAccentText);
        }
        drawStates(painter, box, 10, selected ? ui::color::kAccentText : ui::color::kSurface);

        const QColor ink = selected ? ui::color::kWhite : ui::color::kText;
        ui::TextStyle number = ui::type::kBody.in(ink);
        if (selected || _today) {
            number = number.bold();
        }
        ui::drawLine(painter, box.adjusted(0, 6, 0, -side / 2 + 4), QString::number(_day.day()), number,
                     Qt::AlignHCenter);

        // Three dots make a row of 3 * 5 + 2 * 3 = 21 pixels, centred in the box; further
        // schedules add no dot. With none the width comes out as -3, but the loop then draws
        // nothing.
        const int dots = std::min(_count, kMaxDots);
        const int rowWidth = dots * kDotSize + (dots - 1) * kDotGap;
        painter.setPen(Qt::NoPen);
        painter.setBrush(selected ? ui::color::kWhite : ui::color::kAccentText);
        for (int at = 0; at < dots; ++at) {
            painter.drawEllipse(QRectF(box.center().x() - rowWidth / 2.0 + at * (kDotSize + kDotGap), box.bottom() - 12,
                                       kDotSize, kDotSize));
        }
    }

private:
    QDate _day;
    bool _today = false;
    int _count = -1;
};

/// The weeks of the shown month; rebuilt when the month changes, and brought up to date at each sync.
class MonthGrid final : public QWidget {
public:
    explicit MonthGrid(std::shared_ptr<MonthCalendarOptions> options) : _options(std::move(options)) {
        auto* layout = new QGridLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(2);
        ui::onSync(this, [this] { _sync(); });
    }

private:
    // _shown starts as a null date, so the first sync builds the cells. Selecting another day of
    // the same month keeps them and moves just the mark.
    void _sync() {
        const QDate selected = _options->selected();
        const MonthLayout month = MonthLayout::of(selected);
        if (month.first != _shown) {
            _rebuild(month);
        }
        const QDate today = _options->today();
        for (DayCell* cell : _cells) {
            const QDate day = _dayOf.value(cell);
            cell->show(day == selected, day == today, _options->countOn ? _options->countOn(day) : 0);
        }
    }

    void _rebuild(const MonthLayout& month) {
        auto* layout = static_cast<QGridLayout*>(this->layout());
        // takeAt hands over the layout item, which does not own its widget, so both need freeing.
        // The widget goes by deleteLater, which lets a cell finish an event that it may still be
        // handling.
        while (QLayoutItem* item = layout->takeAt(0)) {
            if (QWidget* widget = item->widget()) {
                widget->deleteLater();
            }
            delete item;
        }
        _cells.clear();
        _dayOf.clear();
        for (int cell = 0; cell < month.cellCount(); ++cell) {
            QWidget* widget = nullptr;
            if (const std::optional<QDate> day = month.dayAt(cell)) {
                // The cell holds the shared options rather than the grid, and looks up onSelect at
                // the tap, so a calendar without that callback ignores taps.
                auto* dayCell = new DayCell(*day, [options = _options](QDate tapped) {
                    if (options->onSelect) {
                        options->onSelect(tapped);
                    }
                });
                _cells.append(dayCell);
                _dayOf.insert(dayCell, *day);
                widget = dayCell;
            } else {
                widget = new QWidget;
                widget->setFixedHeight(kCellHeight);
            }
            layout->addWidget(widget, cell / 7, cell % 7);
        }
        for (int column = 0; column < 7; ++column) {
            layout->setColumnStretch(column, 1);
        }
        _shown = month.first;
    }

    std::shared_ptr<MonthCalendarOptions> _options;
    QDate _shown;
    QList<DayCell*> _cells;
    QHash<DayCell*, QDate> _dayOf;
};

} // namespace

// dayOfWeek counts Monday as 1 to Sunday as 7, and % 7 turns Sunday into 0. May 2026 starts on a
// Friday, so lead is 5 and days 31, which fill (5 + 31 + 6) / 7 * 7 = 42 cells.
MonthLayout MonthLayout::of(QDate anyDay) {
    const QDate first(anyDay.year(), anyDay.month(), 1);
    return {.first = first, .lead = first.dayOfWeek() % 7, .days = first.daysInMonth()};
}

// With a lead of 5, cell 4 gives day 0 and so none, cell 5 gives the 1st, and in a month of 31
// days cell 35 is the last with a date.
std::optional<QDate> MonthLayout::dayAt(int cell) const {
    const int day = cell + 1 - lead;
    if (day < 1 || day > days) {
        return std::nullopt;
    }
    return first.addDays(day - 1);
}

QString scheduleDayCellName(QDate day, int count) {
    return QString::number(day.month()) + u"月"_s + QString::number(day.day()) + u"日，"_s +
           (count > 0 ? QString::number(count) + u"项日程"_s : u"无日程"_s);
}

QWidget* scheduleMonthCalendar(MonthCalendarOptions options) {
    // The lambdas below outlive this call, so they and the grid share ownership of the options.
    const auto shared = std::make_shared<MonthCalendarOptions>(std::move(options));
    const auto month = [shared] { return MonthLayout::of(shared->selected()).first; };
    const auto moveBy = [shared, month](int months) {
        if (shared->onMonth) {
            shared->onMonth(month().addMonths(months));
        }
    };
    // Tests the shown month, not the target: February 2020 still allows a step back, January 2020
    // does not.
    const auto canGoBack = [month] { return month() > QDate(2020, 1, 1); };
    const auto canGoOn = [shared, month] { return month() <= shared->today().addDays(kDaysAhead); };

    ui::Items weekdays;
    for (const QString& weekday : kWeekdays) {
        weekdays.push_back(ui::expanded(ui::label(weekday, ui::type::kCaption, {.alignment = Qt::AlignHCenter})));
    }
    return ui::column(
        {
            ui::row({ui::iconButton("chevron-left"_icon, u"上个月"_s, [moveBy] { moveBy(-1); }, {.enabled = canGoBack}),
                     ui::expanded(ui::label([month] { return monthTitle(month()); }, ui::type::kHeading,
                                            {.alignment = Qt::AlignHCenter})),
                     ui::iconButton("chevron-right"_icon, u"下个月"_s, [moveBy] { moveBy(1); }, {.enabled = canGoOn})}),
            ui::row(weekdays, {.gap = 2}),
            new MonthGrid(shared),
        },
        {.gap = 8});
}

} // namespace quorvia
