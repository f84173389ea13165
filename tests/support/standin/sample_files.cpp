/*
 * Writes a sample landscape under the test's own path and returns where it is.
 */
#include "support/standin/sample_files.h"

#include "standin/chat/media/samples.h"
#include "support/environment.h"

#include <QFile>

#include <gtest/gtest.h>

namespace quorvia::testing {

QString writePicture(const QString& name, int variant) {
    QFile file(testPath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(standin::chat::samples::landscape(variant));
    // `file` closes as it goes out of scope, so the caller gets the path of a file already
    // flushed.
    return file.fileName();
}

} // namespace quorvia::testing
