/*
 * Checks the icon reader against ICO files made on the spot. Small coloured squares are encoded as
 * PNG, packed behind a directory and written to the test's folder, and the icon read back is
 * reduced to its sorted widths. Bitmap entries, a truncated file and a missing one are covered
 * too.
 */
#include "host/program_icon.h"
#include "support/environment.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QtEndian>

#include <gmock/gmock.h>

#include <algorithm>

namespace quorvia::host {
namespace {

using ::testing::ElementsAre;

QImage square(int size, QColor color) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

QByteArray pngOf(const QImage& image) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    return data;
}

/// An ICO file that holds the images as they are given, each behind its directory entry.
QByteArray icoOf(const QList<QByteArray>& images) {
    // Six bytes of header and 16 for each entry: with two images the first picture starts at
    // offset 38. Fields not set below stay zero.
    QByteArray file(6 + 16 * images.size(), '\0');
    qToLittleEndian<quint16>(1, file.data() + 2);
    qToLittleEndian<quint16>(quint16(images.size()), file.data() + 4);
    for (qsizetype index = 0; index < images.size(); ++index) {
        // Taken anew in each round, since appending an image may move the buffer.
        char* entry = file.data() + 6 + 16 * index;
        qToLittleEndian<quint16>(1, entry + 4);
        qToLittleEndian<quint16>(32, entry + 6);
        qToLittleEndian<quint32>(quint32(images[index].size()), entry + 8);
        // Before the append, the file's size is the offset at which this image will start.
        qToLittleEndian<quint32>(quint32(file.size()), entry + 12);
        file += images[index];
    }
    return file;
}

QString written(const QString& name, const QByteArray& content) {
    const QString path = testing::testPath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
    return path;
}

QList<int> sizesOf(const QIcon& icon) {
    QList<int> sizes;
    for (const QSize& size : icon.availableSizes()) {
        sizes.append(size.width());
    }
    std::ranges::sort(sizes);
    return sizes;
}

TEST(ProgramIconTest, ReadsEveryPngOfTheFileAndLeavesOtherFilesToQt) {
    // The larger image comes first and the colours differ, so a wrong offset or a scaled picture
    // would show.
    const QString pngs = written("pngs.ico", icoOf({pngOf(square(32, Qt::red)), pngOf(square(16, Qt::blue))}));
    const QIcon icon = readProgramIcon(pngs);
    EXPECT_THAT(sizesOf(icon), ElementsAre(16, 32));
    EXPECT_EQ(icon.pixmap(16).toImage().pixelColor(8, 8), QColor(Qt::blue));
    EXPECT_EQ(icon.pixmap(32).toImage().pixelColor(8, 8), QColor(Qt::red));

    // Qt writes its images in the older bitmap form, which only its own reader knows.
    const QString bitmaps = testing::testPath("bitmaps.ico");
    ASSERT_TRUE(QImageWriter(bitmaps, "ico").write(square(24, Qt::green)));
    EXPECT_THAT(sizesOf(readProgramIcon(bitmaps)), ElementsAre(24));

    QByteArray cut = icoOf({pngOf(square(16, Qt::blue))});
    // The directory entry still states the full length, so the image now runs past the end of the
    // file.
    cut.chop(10);
    EXPECT_TRUE(sizesOf(readProgramIcon(written("cut.ico", cut))).isEmpty());
    EXPECT_TRUE(sizesOf(readProgramIcon(testing::testPath("missing.ico"))).isEmpty());
}

} // namespace
} // namespace quorvia::host
