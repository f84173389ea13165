#pragma once

#include "base/task.h"
#include "shared/components/kit/theme/text_style.h"

#include <QDate>
#include <QTime>

#include <optional>

class QWidget;

namespace quorvia::ui {

struct DatePickerOptions {
    /// The picker opens on the allowed date nearest to it.
    QDate initial;
    QDate first;
    QDate last;
    QString title = u"选择日期"_s;
};

/// A month's calendar, whose days are named like "2026年3月8日". None unless confirmed with "确定".
Task<std::optional<QDate>> pickDate(QWidget* context, DatePickerOptions options);

/// Hours named like "09时" and minutes like "05分". None unless confirmed with "确定".
Task<std::optional<QTime>> pickTime(QWidget* context, QTime initial, QString title = u"选择时间"_s);

} // namespace quorvia::ui
