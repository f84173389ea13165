#include "shared/components/kit/theme/icon.h"
#include "support/environment.h"

#include <QBuffer>
#include <QFile>

#include <gtest/gtest.h>

namespace quorvia::testing {
namespace {

QByteArray encoded(const QImage& image, const char* format) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return data;
}

/// Whether an image plugin is mapped into the process, which each test has to itself.
bool anImagePluginIsLoaded() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/imageformats/");
}

TEST(ReadPngTest, AnIconIsReadWithoutLoadingTheImagePlugins) {
    ASSERT_FALSE(anImagePluginIsLoaded());
    EXPECT_EQ(ui::iconPixmap("search"_icon, 16, Qt::black, 2).size(), QSize(32, 32));
    EXPECT_FALSE(anImagePluginIsLoaded());
}

TEST(ReadPngTest, ReadsPngDataAndFilesAndNothingElse) {
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(QColor(0x12, 0x34, 0x56));
    const QByteArray png = encoded(image, "png");
    EXPECT_EQ(ui::readPng(png).size(), QSize(3, 2));
    EXPECT_EQ(ui::readPng(png).pixelColor(2, 1), QColor(0x12, 0x34, 0x56));

    const QString path = testPath("picture.png");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(png) == png.size());
    file.close();
    EXPECT_EQ(ui::readPngFile(path).size(), QSize(3, 2));

    EXPECT_TRUE(ui::readPng(encoded(image, "jpeg")).isNull());
    EXPECT_TRUE(ui::readPng(png.first(png.size() / 2)).isNull());
    EXPECT_TRUE(ui::readPngFile(testPath("missing.png")).isNull());
}

} // namespace
} // namespace quorvia::testing
