#pragma once

#include "support/ui/ui_driver.h"

namespace quorvia::testing {

/// Chooses a day in the kit's open date picker, such as "2026年6月17日", and confirms it.
inline void pickDay(UiDriver& ui, const QString& day) {
    ui.click(day);
    ui.click("确定");
}

/// Chooses a day and then a time of day, such as "10时" and "00分", in the kit's date and time pickers.
inline void pickDayAndTime(UiDriver& ui, const QString& day, const QString& hour, const QString& minute = "00分") {
    pickDay(ui, day);
    ui.click(hour);
    ui.click(minute);
    ui.click("确定");
}

/// Opens the pickers from a tile, such as "开始时间", and chooses a day and a time of day in them.
inline void pickDayAndTimeFor(UiDriver& ui, const QString& tile, const QString& day, const QString& hour,
                              const QString& minute = "00分") {
    ui.click(tile);
    pickDayAndTime(ui, day, hour, minute);
}

} // namespace quorvia::testing
