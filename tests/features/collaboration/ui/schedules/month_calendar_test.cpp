/*
 * Tests the month calendar in two steps: first the arithmetic that places days in a grid of whole
 * weeks, then the control itself inside a small page. That page owns the selected date, which the
 * calendar reads and writes, and the fixture records each month change reported to it.
 */
#include "features/collaboration/ui/schedules/schedule_month_calendar.h"
#include "support/ui/ui_driver.h"

#include <gtest/gtest.h>

namespace quorvia::testing {
namespace {

TEST(MonthLayout, FillsWholeWeeksFromSunday) {
    // The lead is the number of empty cells before the 1st in a week that starts on Sunday. August
    // 2026 starts on a Saturday: 6 empty cells and 31 days make 37, rounded up to 42. February
    // 2026 starts on a Sunday and fills 28 cells exactly.
    const struct {
        QDate day;
        int cells, lead;
    } months[] = {
        {{2026, 2, 14}, 28, 0},
        {{2026, 8, 31}, 42, 6},
        {{2020, 1, 1}, 35, 3},
        {{2026, 3, 1}, 35, 0},
    };
    for (const auto& [day, cells, lead] : months) {
        const MonthLayout month = MonthLayout::of(day);
        EXPECT_EQ(month.cellCount(), cells) << day.toString().toStdString();
        EXPECT_EQ(month.lead, lead) << day.toString().toStdString();
        // With a lead of 0 this asks for cell -1, so dayAt has to accept an index outside the
        // grid.
        EXPECT_FALSE(month.dayAt(lead - 1));
        EXPECT_EQ(month.dayAt(lead), QDate(day.year(), day.month(), 1));
        EXPECT_EQ(month.dayAt(lead + month.days - 1), QDate(day.year(), day.month(), day.daysInMonth()));
        EXPECT_FALSE(month.dayAt(lead + month.days));
    }
    EXPECT_EQ(scheduleDayCellName({2026, 3, 5}, 5), "3月5日，5项日程");
    EXPECT_EQ(scheduleDayCellName({2026, 3, 5}, 0), "3月5日，无日程");
}

class MonthCalendarScreens : public ::testing::Test {
protected:
    class Holder : public ui::Page {
    public:
        explicit Holder(MonthCalendarScreens& test) {
            // The 5th has five entries, days divisible by three have one, and the rest, such as
            // the 20th, have none.
            setBody(ui::padded(16, scheduleMonthCalendar({
                                       .selected = selected,
                                       .today = QDate(2026, 3, 12),
                                       .countOn = [](QDate day) { return day.day() == 5 ? 5 : day.day() % 3 == 0; },
                                       .onSelect = selected.setter(),
                                       .onMonth =
                                           [this, &test](QDate first) {
                                               test.moves.append(first);
                                               selected = first;
                                           },
                                   })));
        }
        // Initialised before the constructor's body runs, although written below it, so the
        // calendar can be built on it there.
        ui::State<QDate> selected{this, QDate(2026, 3, 20)};
    };

    QList<QDate> moves;
    UiDriver ui{QSize(480, 560)};
};

TEST_F(MonthCalendarScreens, SelectsDaysAndMovesBetweenMonths) {
    auto* page = ui.show(new Holder(*this));
    EXPECT_TRUE(ui.sees("2026年3月"));
    EXPECT_TRUE(ui.isChecked("3月20日，无日程"));
    EXPECT_TRUE(ui.has("3月5日，5项日程"));
    ui.shoot("collaboration/schedule_month");

    ui.click("3月5日，5项日程");
    EXPECT_EQ(page->selected(), QDate(2026, 3, 5));
    EXPECT_TRUE(ui.isChecked("3月5日，5项日程"));
    EXPECT_FALSE(ui.isChecked("3月20日，无日程"));
    EXPECT_TRUE(moves.isEmpty());

    ui.click("下个月");
    EXPECT_TRUE(ui.sees("2026年4月"));
    EXPECT_EQ(page->selected(), QDate(2026, 4, 1));
    EXPECT_FALSE(ui.has("3月5日，5项日程"));

    // Setting the date from outside moves the calendar without reporting a month change, so only
    // the two button clicks are recorded. January 2020 is the earliest month it goes back to.
    page->selected = QDate(2020, 2, 10);
    ui.click("上个月");
    EXPECT_TRUE(ui.sees("2020年1月"));
    EXPECT_FALSE(ui.isEnabled("上个月"));
    EXPECT_EQ(moves, (QList<QDate>{{2026, 4, 1}, {2020, 1, 1}}));
}

} // namespace
} // namespace quorvia::testing
