#pragma once

#include <QIcon>
#include <QString>

namespace quorvia::host {

/// The icon of an ICO file whose images are all PNG, read with Qt's own PNG reader. Qt's ICO reader would offer each
/// image to every image plugin first, and loading them all would hold up the first window. Any other ICO file is left
/// to Qt's reader.
[[nodiscard]] QIcon readProgramIcon(const QString& path);

} // namespace quorvia::host
