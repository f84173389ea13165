#pragma once

#include <QStringView>

namespace quorvia {

/// FNV-1a over UTF-16 units, cut to 31 bits after each. The same on every machine and in every run.
[[nodiscard]] inline quint32 stableHash(QStringView text) {
    quint32 hash = 0x811C9DC5;
    for (const QChar unit : text) {
        hash = ((hash ^ unit.unicode()) * 16'777'619U) & 0x7FFF'FFFF;
    }
    return hash;
}

} // namespace quorvia
