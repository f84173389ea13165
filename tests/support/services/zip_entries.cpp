/*
 * Reads a whole archive into memory, entry by entry, with minizip.
 */
#include "support/services/zip_entries.h"

#include <QFile>

#include <gtest/gtest.h>
#include <minizip/unzip.h>

#include <array>

namespace quorvia::testing {

QList<std::pair<QString, QByteArray>> unzipped(const QString& path) {
    QList<std::pair<QString, QByteArray>> entries;
    unzFile zip = unzOpen64(QFile::encodeName(path).constData());
    for (int status = unzGoToFirstFile(zip); status == UNZ_OK; status = unzGoToNextFile(zip)) {
        unz_file_info64 info{};
        // Zeroed, so a name of up to 255 bytes ends in a zero.
        std::array<char, 256> name{};
        unzGetCurrentFileInfo64(zip, &info, name.data(), name.size(), nullptr, 0, nullptr, 0);
        // Sized from the entry's own record, so that one read can take all of it.
        QByteArray content(qsizetype(info.uncompressed_size), '\0');
        unzOpenCurrentFile(zip);
        unzReadCurrentFile(zip, content.data(), unsigned(content.size()));
        // minizip compares the checksum on closing, and only once the entry has been read to its
        // end.
        EXPECT_EQ(unzCloseCurrentFile(zip), UNZ_OK) << "the checksum of " << name.data();
        entries.append({QString::fromUtf8(name.data()), content});
    }
    unzClose(zip);
    return entries;
}

} // namespace quorvia::testing
