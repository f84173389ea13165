/*
 * Draws pictures and synthesises a tune and a film from nothing but the arguments. The still
 * pictures and the film's frames go through picture, which gives painters a canvas 100 units wide
 * whatever the pixel size. The tune and the film are assembled from nested RIFF chunks, with words
 * laying out the numeric header fields.
 */
#include "standin/chat/media/samples.h"

#include <QBuffer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QtEndian>

#include <array>
#include <cmath>
#include <functional>
#include <numbers>

namespace standin::chat::samples {
namespace {

constexpr QSize kAvatarSize{192, 192};
constexpr QSize kPictureSize{960, 600};

/// Neighbouring variants get hues far apart.
QColor tint(int variant, int saturation, int lightness) {
    // Variants 0, 1, 2 and 3 get hues 0, 137, 274 and 51. The remainder keeps the hue below 360,
    // but a negative variant would leave the valid range.
    return QColor::fromHsl(variant * 137 % 360, saturation, lightness);
}

/// Paints in a coordinate system that is 100 wide, and encodes the result.
QByteArray picture(QSize size, const std::function<void(QPainter&)>& paint, const char* format = "PNG") {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, so it must be cleared before anything is painted
    // with transparency.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Both axes scale by the width, so circles stay round. At 960 by 600 the visible height is
    // 62.5 units, which is why the wide pictures fill down to 63.
    painter.scale(size.width() / 100.0, size.width() / 100.0);
    paint(painter);
    // Painting must be finished before the image is encoded.
    painter.end();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return buffer.data();
}

void fillGradient(QPainter& painter, const QRectF& area, const QColor& top, const QColor& bottom) {
    QLinearGradient gradient(area.topLeft(), area.bottomLeft());
    gradient.setStops({{0, top}, {1, bottom}});
    painter.fillRect(area, gradient);
}

void fillEllipse(QPainter& painter, const QColor& color, QPointF centre, qreal radiusX, qreal radiusY) {
    painter.setBrush(color);
    painter.drawEllipse(centre, radiusX, radiusY);
}

void strokeSmile(QPainter& painter, const QRectF& area, const QColor& color, qreal width) {
    painter.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. The arc
    // runs from 205 to 335 degrees, the bottom of the ellipse.
    painter.drawArc(area, 205 * 16, 130 * 16);
    // The other shapes rely on there being no pen; leaving it set would outline whatever is drawn
    // next.
    painter.setPen(Qt::NoPen);
}

void paintLandscape(QPainter& painter, int variant, qreal sunX) {
    fillGradient(painter, {0, 0, 100, 63}, QColor::fromHsl(205 + variant * 9 % 30, 170, 170), QColor(255, 228, 200));
    fillEllipse(painter, QColor(255, 244, 214), {sunX, 18}, 6, 6);
    // Ridges go from back to front, each 8 units lower and darker than the last, and cover the one
    // behind. The waves add up to 5.5 units at most, so no hill rises above 25.5, and the sun,
    // which ends at 24, stays clear.
    for (int ridge = 0; ridge < 4; ++ridge) {
        QPainterPath hills({0, 63});
        for (int x = 0; x <= 100; ++x) {
            const qreal phase = variant * 1.7 + ridge * 2.3;
            hills.lineTo(x, 31 + ridge * 8 + 4 * std::sin(x / 13.0 + phase) + 1.5 * std::sin(x / 5.0 + 2 * phase));
        }
        hills.lineTo(100, 63);
        painter.fillPath(hills, QColor::fromHsl(200 - ridge * 12, 70, 165 - ridge * 30));
    }
}

/// The little-endian words of a RIFF header.
QByteArray words(std::initializer_list<quint32> values) {
    QByteArray bytes(values.size() * sizeof(quint32), 0);
    // Writes little-endian order on any host, as RIFF requires.
    qToLittleEndian<quint32>(values.begin(), values.size(), bytes.data());
    return bytes;
}

QByteArray chunk(const char* name, const QByteArray& content) {
    // The stated size leaves out the padding byte that keeps the next chunk on an even offset.
    // Content of 3 bytes states 3 and takes 12 with its name and size.
    return name + words({quint32(content.size())}) + content + QByteArray(content.size() % 2, 0);
}

} // namespace

QByteArray portrait(int variant) {
    static constexpr std::array<QRgb, 3> kSkins{0xf9d7bd, 0xf3c9a8, 0xfbe0cb};
    static constexpr std::array<QRgb, 4> kHair{0x2b2529, 0x4a342b, 0x1f2430, 0x5c4033};
    return picture(kAvatarSize, [&](QPainter& painter) {
        const QColor skin = kSkins[variant % kSkins.size()];
        // Hair changes with every second variant and skin with every one, so variants 0 and 1
        // share their hair colour but not their skin.
        const QColor hair = kHair[variant / 2 % kHair.size()];
        fillGradient(painter, {0, 0, 100, 100}, tint(variant, 170, 226), tint(variant, 150, 200));
        // Even variants get long hair. It is painted before the neck and face so that it falls
        // behind them.
        if (variant % 2 == 0) {
            painter.setBrush(hair);
            painter.drawRoundedRect(QRectF(26, 17, 48, 54 + variant % 3 * 6), 24, 24);
        }
        fillEllipse(painter, tint(variant + 3, 110, 105), {50, 104}, 36, 31);
        fillEllipse(painter, skin.darker(108), {50, 70}, 8, 11);
        fillEllipse(painter, hair, {50, 39}, 22, 22);
        fillEllipse(painter, skin, {50, 48}, 19, 21);
        // The fringe goes over the face and shifts sideways with the variant.
        fillEllipse(painter, hair, {47.0 + variant % 4 * 2, 29}, 18, 9);
        for (const qreal x : {42.5, 57.5}) {
            fillEllipse(painter, kHair[0], {x, 49}, 1.9, 2.3);
        }
        strokeSmile(painter, {44, 52, 12, 9}, QColor(176, 92, 80), 1.6);
    });
}

QByteArray emblem(int variant) {
    return picture(kAvatarSize, [&](QPainter& painter) {
        fillGradient(painter, {0, 0, 100, 100}, tint(variant + 12, 105, 155), tint(variant + 12, 95, 118));
        const int petals = 3 + variant % 4;
        // With the origin at the centre, each rotation turns the next petal about the middle.
        // There are 3 to 6 petals.
        painter.translate(50, 50);
        for (int petal = 0; petal < petals; ++petal) {
            fillEllipse(painter, QColor(255, 255, 255, 170), {0, -15}, 11, 16);
            painter.rotate(360.0 / petals);
        }
    });
}

QByteArray landscape(int variant) {
    return picture(kPictureSize, [&](QPainter& painter) { paintLandscape(painter, variant, 20 + variant * 23 % 60); });
}

QByteArray chart(int variant) {
    return picture(kPictureSize, [&](QPainter& painter) {
        painter.fillRect(QRectF(0, 0, 100, 63), QColor(247, 249, 253));
        for (int line = 0; line < 5; ++line) {
            painter.fillRect(QRectF(7, 11 + line * 11, 86, 0.2), QColor(214, 220, 232));
        }
        for (int bar = 0; bar < 8; ++bar) {
            // Bars climb by 4 with a wobble of 0 to 8: bar 2 of variant 0 is 12 + 8 + 5 = 25 high.
            // The tallest possible is 48, which still fits above the base line at 55.
            const qreal height = 12 + bar * 4 + (bar * 7 + variant * 4) % 9;
            fillGradient(painter, {10 + bar * 10.5, 55 - height, 6.5, height}, QColor(64, 128, 255),
                         QColor(138, 180, 255));
        }
    });
}

QByteArray sticker(int variant) {
    return picture(kAvatarSize, [&](QPainter& painter) {
        const QColor ink(102, 64, 24);
        fillEllipse(painter, QColor::fromHsl(46 - variant * 7 % 30, 255, 160), {50, 50}, 46, 46);
        for (const qreal side : {-1, 1}) {
            // Odd variants wink with the right eye.
            fillEllipse(painter, ink, {50 + side * 16, 40}, 4.5, side > 0 && variant % 2 == 1 ? 1.5 : 6.5);
            fillEllipse(painter, QColor(255, 110, 100, 130), {50 + side * 29, 56}, 8, 5);
        }
        strokeSmile(painter, {30, 42, 40, 32}, ink, 4);
    });
}

QByteArray voice(int seconds) {
    constexpr quint32 kRate = 8000;
    constexpr quint32 kNoteLength = kRate / 2;
    static constexpr std::array<double, 4> kNotes{523.25, 659.25, 783.99, 659.25};
    QByteArray sound(seconds * kRate, 0);
    for (qsizetype index = 0; index < sound.size(); ++index) {
        // Each note lasts 4000 samples, half a second, and the four notes repeat every two
        // seconds.
        const double angle = 2 * std::numbers::pi * kNotes[index / kNoteLength % kNotes.size()] * index / kRate;
        // The volume falls from full to nearly nothing within each note, which softens the change
        // to the next.
        const double fade = 1 - double(index % kNoteLength) / kNoteLength;
        // Eight-bit WAV samples are unsigned with silence at 128, so the values stay between 88
        // and 168.
        sound[index] = char(128 + std::lround(40 * fade * std::sin(angle)));
    }
    // Two 16-bit header fields share one word, the first in the low half.
    constexpr quint32 kPcmMono = 1 | 1 << 16;
    constexpr quint32 kOneByteOfEightBits = 1 | 8 << 16;
    return chunk("RIFF",
                 "WAVE" + chunk("fmt ", words({kPcmMono, kRate, kRate, kOneByteOfEightBits})) + chunk("data", sound));
}

QByteArray video(int variant, int seconds) {
    constexpr quint32 kRate = 4;
    constexpr quint32 kWidth = 320;
    constexpr quint32 kHeight = 200;
    const quint32 count = seconds * kRate;
    QByteArray frames = "movi";
    for (quint32 frame = 0; frame < count; ++frame) {
        // The sun moves from 10 towards 90: in a film of 12 frames, frame 6 has it at 50. With no
        // frames the loop does not run, so nothing is divided by zero.
        const auto paint = [&](QPainter& painter) { paintLandscape(painter, variant, 10 + 80.0 * frame / count); };
        frames += chunk("00dc", picture({kWidth, kHeight}, paint, "JPEG"));
    }
    constexpr quint32 kOnePlaneOf24Bits = 1 | 24 << 16;
    // The first word is the microseconds per frame, 250,000 at 4 frames a second.
    const QByteArray film = words({1'000'000 / kRate, 0, 0, 0, count, 0, 1, 0, kWidth, kHeight, 0, 0, 0, 0});
    // The frame rate is the quotient of two fields here, 4 over 1.
    const QByteArray stream = "vidsMJPG" + words({0, 0, 0, 1, kRate, 0, count, 0, 0, 0, 0, kWidth | kHeight << 16});
    const QByteArray format =
        words({40, kWidth, kHeight, kOnePlaneOf24Bits}) + "MJPG" + words({kWidth * kHeight * 3, 0, 0, 0, 0});
    const QByteArray streamList = chunk("LIST", "strl" + chunk("strh", stream) + chunk("strf", format));
    // The main header has to come first in the file, because playingSeconds reads the frame time
    // and count at fixed offsets.
    return chunk("RIFF", "AVI " + chunk("LIST", "hdrl" + chunk("avih", film) + streamList) + chunk("LIST", frames));
}

} // namespace standin::chat::samples
