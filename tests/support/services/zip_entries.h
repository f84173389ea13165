#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

namespace quorvia::testing {

/// The names and contents of an archive's entries, in the archive's order. A bad checksum fails the test.
[[nodiscard]] QList<std::pair<QString, QByteArray>> unzipped(const QString& path);

} // namespace quorvia::testing
