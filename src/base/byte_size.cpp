#include "base/byte_size.h"

#include <QStringView>

#include <utility>

namespace quorvia {

QString byteSizeText(qint64 bytes, LargestByteUnit largest) {
    static constexpr std::pair<qint64, QStringView> kUnits[] = {
        {qint64{1} << 30, u" GB"}, {qint64{1} << 20, u" MB"}, {qint64{1} << 10, u" KB"}};
    const qint64 largestUnit = largest == LargestByteUnit::gigabyte ? qint64{1} << 30 : qint64{1} << 20;
    for (const auto& [unit, name] : kUnits) {
        if (unit <= largestUnit && bytes >= unit) {
            return QString::number(double(bytes) / double(unit), 'f', 1).append(name);
        }
    }
    return QString::number(bytes) + QStringLiteral(" B");
}

} // namespace quorvia
