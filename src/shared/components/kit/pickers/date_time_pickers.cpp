/*
 * Builds a date and a time dialog out of one kind of checkable cell. Each dialog keeps its choice
 * in State members; summary, cells and month buttons read them through lambdas, and a tap writes
 * them, so the same widgets serve whatever month or time is chosen. Confirming pops the dialog
 * with the chosen value, which pickDate() and pickTime() hand to the caller through a task.
 */
#include "shared/components/kit/pickers/date_time_pickers.h"

#include "base/clock.h"
#include "shared/components/kit/content/label.h"
#include "shared/components/kit/controls/buttons.h"
#include "shared/components/kit/input/pressable.h"
#include "shared/components/kit/modal/dialog.h"

#include <QPainter>

#include <algorithm>

namespace quorvia::ui {
namespace {

constexpr int kWeeksShown = 6;

/// A day, an hour or a minute.
class Cell final : public Pressable {
public:
    struct Content {
        QString text;
        QString name;
        bool chosen = false;
        bool enabled = true;
        bool marked = false;
    };

    Cell(int height, Value<Content> content, Action onTap) : Pressable({.onTap = std::move(onTap)}) {
        setFixedHeight(height);
        setCheckable(true);
        bindValue(this, std::move(content), &Cell::_setContent);
    }

private:
    void _setContent(const Content& content) {
        _content = content;
        setAccessibleName(content.name);
        setChecked(content.chosen);
        setEnabled(content.enabled);
        update();
    }

    // Chosen wins over marked, so today loses its soft box once it is picked. A disabled cell gets
    // the disabled text colour whatever its ink, but today keeps its box even outside the allowed
    // range.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QColor ink = _content.marked ? color::kAccentText : color::kText;
        if (_content.chosen) {
            drawBox(painter, rect(), color::kAccent, 8);
            ink = color::kOnAccent;
        } else if (_content.marked) {
            drawBox(painter, rect(), color::kAccentSoft, 8);
        }
        drawStates(painter, rect(), 8);
        drawLine(painter, rect(), _content.text, type::kBody.in(isEnabled() ? ink : color::kDisabledText),
                 Qt::AlignHCenter);
    }

    Content _content;
};

QDate firstOfMonth(QDate date) {
    return {date.year(), date.month(), 1};
}

QString monthText(QDate date) {
    return u"%1年%2月"_s.arg(date.year()).arg(date.month());
}

QString dayText(QDate date) {
    return monthText(date) + u"%1日"_s.arg(date.day());
}

// Qt counts Monday as 1 and Sunday as 7, and the number must lie in that range; the 0 of an
// invalid date would index before the string.
QString weekdayText(int dayOfWeek) {
    return u"一二三四五六日"_s.at(dayOfWeek - 1);
}

QString twoDigits(int number) {
    return QString::number(number).rightJustified(2, u'0');
}

class DateDialog final : public Dialog {
public:
    // A last date before the first is raised to it, which leaves one selectable day and keeps
    // std::clamp within its precondition. An initial date outside the range moves to the nearer
    // end; without one, today is used and clamped alike.
    explicit DateDialog(const DatePickerOptions& options)
        : Dialog(options.title),
          _first(options.first.isValid() ? options.first : QDate(1900, 1, 1)),
          _last(std::max(_first, options.last.isValid() ? options.last : QDate(9999, 12, 31))),
          _chosen(this, std::clamp(options.initial.isValid() ? options.initial : _today, _first, _last)),
          _month(this, firstOfMonth(_chosen())) {
        const auto summary = [this] { return dayText(_chosen()) + u" 星期"_s + weekdayText(_chosen->dayOfWeek()); };
        setPanelWidth(360);
        setBody(column({label(summary, type::kBody.in(color::kAccentText)), _monthBar(), _calendar()}, {.gap = 8}));
        setActions({cancelButton(), filledButton(u"确定"_s, [this] { pop(_chosen()); })});
    }

private:
    QWidget* _monthBar() {
        const auto step = [this](Icon icon, const QString& name, int months) {
            const auto target = [this, months] {
                // Clamping to the first of the month lets a year step stop at the edge: if March
                // is the earliest month, going back 12 from August lands on that March. There the
                // target equals the shown month, which disables the button.
                return std::clamp(_month->addMonths(months), firstOfMonth(_first), firstOfMonth(_last));
            };
            return iconButton(icon, name, [this, target] { _month = target(); },
                              {.enabled = [this, target] { return target() != _month(); }, .size = 28});
        };
        return row({step("chevron-double-left"_icon, u"上一年"_s, -12), step("chevron-left"_icon, u"上个月"_s, -1),
                    expanded(label([this] { return monthText(_month()); }, type::kHeading, {1, Qt::AlignHCenter})),
                    step("chevron-right"_icon, u"下个月"_s, 1), step("chevron-double-right"_icon, u"下一年"_s, 12)},
                   {.gap = 4, .padding = {6, 4}});
    }

    QWidget* _calendar() {
        Items cells;
        for (int day = Qt::Monday; day <= Qt::Sunday; ++day) {
            cells.emplace_back(padded({0, 4}, label(weekdayText(day), type::kCaption, {1, Qt::AlignHCenter})));
        }
        for (int index = 0; index < kWeeksShown * 7; ++index) {
            // Counts from the Monday on or before the 1st. If the 1st is a Sunday (7), index 0 is
            // 6 days earlier and index 6 is the 1st itself; a 31-day month then ends at index 36,
            // which five weeks could not hold.
            const auto date = [this, index] { return _month->addDays(index + 1 - _month->dayOfWeek()); };
            cells.emplace_back(
                new Cell(36, [this, date] { return _contentOf(date()); }, [this, date] { _chosen = date(); }));
        }
        return grid(cells, {.columns = 7, .gap = 2});
    }

    [[nodiscard]] Cell::Content _contentOf(QDate date) const {
        // Days of the neighbouring months stay as blank, disabled cells, so the grid keeps its
        // shape and height.
        if (firstOfMonth(date) != _month()) {
            return {.enabled = false};
        }
        return {.text = QString::number(date.day()),
                .name = dayText(date),
                .chosen = date == _chosen(),
                .enabled = date >= _first && date <= _last,
                .marked = date == _today};
    }

    // Declared before _chosen, whose initialiser reads it; members are initialised in this order.
    // Taken once, so the mark does not move if midnight passes while the dialog is open.
    QDate _today = toLocalDateTime(Clock::current().now()).date();
    QDate _first;
    QDate _last;
    State<QDate> _chosen;
    State<QDate> _month;
};

class TimeDialog final : public Dialog {
public:
    // An invalid QTime reports -1 for hour and minute, so max() opens the dialog at 00:00.
    TimeDialog(QTime initial, const QString& title)
        : Dialog(title), _hour(this, std::max(0, initial.hour())), _minute(this, std::max(0, initial.minute())) {
        const auto summary = [this] { return QString(twoDigits(_hour()) + u':' + twoDigits(_minute())); };
        setPanelWidth(560);
        setBody(column({label(summary, type::kDisplay, {1, Qt::AlignHCenter}),
                        row({expanded(_numbers(_hour, 24, u"时"_s), 4), verticalDivider(),
                             expanded(_numbers(_minute, 60, u"分"_s), 10)},
                            {.gap = 12})},
                       {.gap = 4}));
        setActions({cancelButton(), filledButton(u"确定"_s, [this] { pop(QTime(_hour(), _minute())); })});
    }

private:
    // The lambdas keep a reference to the state, so it has to be a member of the dialog, not a
    // local. Both grids get six rows: 24 hours take 4 columns and 60 minutes take 10, the same
    // numbers the constructor passes to expanded(). count must divide by 6.
    static QWidget* _numbers(State<int>& state, int count, const QString& unit) {
        constexpr int kRows = 6;
        Items cells;
        for (int number = 0; number < count; ++number) {
            const auto content = [&state, number, unit] {
                return Cell::Content{twoDigits(number), twoDigits(number) + unit, state() == number};
            };
            cells.emplace_back(new Cell(32, content, [&state, number] { state = number; }));
        }
        return column({padded({10, 0}, caption(unit)), grid(cells, {.columns = count / kRows, .gap = 2})}, {.gap = 6});
    }

    State<int> _hour;
    State<int> _minute;
};

} // namespace

Task<std::optional<QDate>> pickDate(QWidget* context, DatePickerOptions options) {
    return present<QDate>(context, new DateDialog(options));
}

Task<std::optional<QTime>> pickTime(QWidget* context, QTime initial, QString title) {
    return present<QTime>(context, new TimeDialog(initial, title));
}

} // namespace quorvia::ui
