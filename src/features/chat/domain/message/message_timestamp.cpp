/*
 * Reads the time of a message and words it for display in the local zone. The label is built on
 * the date reader, so both agree on which messages have no readable time. A date is then compared
 * with today from the replaceable clock, which picks between a bare time, a relative day, a
 * weekday and a full date.
 */
#include "features/chat/domain/message/message_timestamp.h"

#include "base/clock.h"
#include "base/date_time.h"
#include "base/text.h"
#include "features/chat/domain/json_readers.h"
#include "features/chat/domain/message/epoch_time.h"
#include "features/chat/domain/message/message.h"

#include <array>

namespace quorvia {
namespace {

// The largest number still read as seconds: 1'700'000'000 counts as seconds, 1'700'000'000'000 as
// milliseconds.
constexpr qint64 kLargestSeconds = 100'000'000'000;
constexpr std::array<QStringView, 7> kWeekdays = {u"周一", u"周二", u"周三", u"周四", u"周五", u"周六", u"周日"};

std::optional<Instant> readTime(const QString& text) {
    if (const std::optional<qint64> number = parseInteger(text)) {
        return fromEpochNumber(*number, *number <= kLargestSeconds ? EpochUnit::seconds : EpochUnit::milliseconds);
    }
    const std::optional<IsoTime> date = parseIsoTime(text);
    return date ? std::optional(date->instant) : std::nullopt;
}

bool sameWeek(QDate first, QDate second) {
    // Qt numbers Monday as 1, so a Wednesday, 3, moves by 1 - 3 = -2 days.
    const auto mondayOf = [](QDate date) { return date.addDays(Qt::Monday - date.dayOfWeek()); };
    return mondayOf(first) == mondayOf(second);
}

/// For a day before today.
QString dayLabel(QDate day, QDate today) {
    // Tested before the week, so that on a Wednesday the day before reads "昨天" and not "周二".
    if (day.daysTo(today) <= 2) {
        return day.daysTo(today) == 1 ? u"昨天"_s : u"前天"_s;
    }
    if (sameWeek(day, today)) {
        return kWeekdays.at(day.dayOfWeek() - Qt::Monday).toString();
    }
    const QString monthAndDay = day.toString(u"MM-dd");
    return day.year() == today.year() ? monthAndDay : QString::number(day.year()) + u'-' + monthAndDay;
}

} // namespace

std::optional<QDateTime> messageTimestampDateTime(const KivMessage& message) {
    const Json& raw = message.raw();
    // A single text is chosen and parsed. If it proves unreadable, the remaining keys are not
    // tried.
    const std::optional<Instant> instant = readTime(
        firstText({message.time(), raw["sendtime"], raw["sendTime"], raw["createtime"], raw["createTime"], raw["t"]}));
    const QDateTime local = instant ? toLocalDateTime(*instant) : QDateTime();
    return local.isValid() ? std::optional(local) : std::nullopt;
}

QString messageTimestampLabel(const KivMessage& message) {
    const std::optional<QDateTime> sent = messageTimestampDateTime(message);
    if (!sent) {
        return {};
    }
    const QDate today = toLocalDateTime(Clock::current().now()).date();
    const QString clock = sent->time().toString(u"HH:mm");
    // A date after today, as from a clock that runs ahead, also gets the bare time, since the day
    // label expects an earlier day.
    return sent->date() >= today ? clock : dayLabel(sent->date(), today) + u' ' + clock;
}

} // namespace quorvia
