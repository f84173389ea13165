// text_faces: lays out and paints each kind of text that a peer can send, in the client's faces, with Qt's Windows
// font database, which looks for a fallback face for each character that the chosen face lacks. A crash ends it with
// the fault's code. Where no face has a glyph, a box is drawn; a word of a text that takes no room between its
// neighbours, or more than any face would give it, has been laid out over them, and ends it with code 1. Each word is
// measured alone, as the spaces between words would give a text room of its own.
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv) {
    const QGuiApplication application(argc, argv);
    // The client's own faces, in its order.
    QFont font;
    font.setFamilies({u"PingFang SC"_qs, u"Microsoft YaHei UI"_qs, u"Noto Sans CJK SC"_qs, u"Segoe UI Emoji"_qs,
                      u"Noto Color Emoji"_qs});
    font.setPixelSize(14);
    const QString loneSurrogate(QChar(0xD83D));
    const QStringList texts = {
        u"✓ ✔ ★ ☎ ⚠ → ♥ ☑"_qs,
        u"😀 ❤ ❤️"_qs,
        u"🇨🇳"_qs,
        u"👨\u200d👩\u200d👧\u200d👦"_qs,
        u"👍🏽 👋🏿"_qs,
        u"𠀀𠀁𪚥"_qs,
        u"e\u0301 a\u0308\u0323"_qs,
        u"مرحبا بالعالم"_qs,
        u"שלום עולם"_qs,
        u"\ue000\uf8ff"_qs,
        loneSurrogate + u"x"_qs,
    };
    // Which fallback face Qt tries first differs from run to run; a face of colour bitmaps alone is also asked for by
    // name, as a theme may put it first.
    QFont bitmaps = font;
    bitmaps.setFamilies({u"Noto Color Emoji"_qs});
    QImage image(800, 40, QImage::Format_ARGB32_Premultiplied);
    int garbled = 0;
    for (const QFont& face : {font, bitmaps}) {
        const QFontMetricsF metrics(face);
        const qreal neighbours = metrics.horizontalAdvance(u"中中"_qs);
        for (const QString& text : texts) {
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.setFont(face);
            painter.drawText(4, 28, u"中"_qs + text + u"中"_qs);
            painter.end();
            for (const QString& word : text.split(u' ')) {
                const qreal width = metrics.horizontalAdvance(u"中"_qs + word + u"中"_qs) - neighbours;
                if (width <= 0 || width > 3 * face.pixelSize() * word.size()) {
                    std::printf("“%s” in %s takes %.0f pixels between its neighbours\n", qUtf8Printable(word),
                                qUtf8Printable(face.families().constFirst()), width);
                    ++garbled;
                }
            }
        }
    }
    std::printf("%lld texts laid out and painted twice, %d words of them over their neighbours\n",
                static_cast<long long>(texts.size()), garbled);
    return garbled == 0 ? 0 : 1;
}
