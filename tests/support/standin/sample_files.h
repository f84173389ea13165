#pragma once

#include <QString>

namespace quorvia::testing {

/// Writes a picture of the stand-in's samples into the test's folder, different for each variant, and answers its
/// path.
QString writePicture(const QString& name, int variant = 0);

} // namespace quorvia::testing
