#include "standin/collaboration/wire.h"

#include <algorithm>

namespace standin::collaboration {
namespace {

constexpr QStringView kTimeFormat = u"yyyy-MM-dd HH:mm:ss";
constexpr qint64 kPageSize = 100;

} // namespace

QJsonValue timeJson(const QDateTime& time) {
    return time.isValid() ? QJsonValue(time.toLocalTime().toString(kTimeFormat)) : QJsonValue();
}

QJsonValue idJson(Id id) {
    return id != 0 ? QJsonValue(id) : QJsonValue();
}

QDateTime timeOf(const Call& call, const QString& name) {
    const QDateTime time = QDateTime::fromString(call.text(name), kTimeFormat);
    require(time.isValid(), "参数格式不正确：" + name);
    return time;
}

QDateTime optionalTimeOf(const Call& call, const QString& name) {
    return call.has(name) ? timeOf(call, name) : QDateTime();
}

int numberWithin(const Call& call, const QString& name, int lowest, int highest) {
    const qint64 number = call.number(name);
    require(number >= lowest && number <= highest, "参数超出范围：" + name);
    return static_cast<int>(number);
}

bool mentions(const QStringList& texts, const QString& keyword) {
    return keyword.isEmpty() ||
           std::ranges::any_of(texts, [&](const QString& text) { return text.contains(keyword, Qt::CaseInsensitive); });
}

Reply pageOf(const Call& call, const QJsonArray& rows) {
    const qint64 page = numberWithin(call, "pageNumber", 1, 10'000);
    QJsonArray list;
    for (qint64 index = (page - 1) * kPageSize; index < std::min<qint64>(page * kPageSize, rows.size()); ++index) {
        list.append(rows[index]);
    }
    return Reply::ok(QJsonObject{{"list", list}, {"pageNumber", page}, {"totalRow", rows.size()}});
}

} // namespace standin::collaboration
