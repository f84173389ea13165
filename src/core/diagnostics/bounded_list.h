#pragma once

#include <QStringList>

namespace quorvia {

/// Drops the oldest texts, which come first, until at most `count` are left.
inline void keepNewest(QStringList& texts, qsizetype count) {
    if (texts.size() > count) {
        texts.remove(0, texts.size() - count);
    }
}

} // namespace quorvia
