// text_faces: lays out and paints each kind of text that a peer can send, in the client's faces, with Qt's Windows
// font database, which looks for a fallback face for each character that the chosen face lacks. A crash ends it with
// the fault's code; a text that takes no room between its neighbours, as one with no face at all may, is told.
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
    const QFontMetricsF metrics(font);
    const qreal neighbours = metrics.horizontalAdvance(u"中中"_qs);
    QImage image(800, 40, QImage::Format_ARGB32_Premultiplied);
    int empty = 0;
    for (const QString& text : texts) {
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setFont(font);
        painter.drawText(4, 28, u"中"_qs + text + u"中"_qs);
        painter.end();
        if (metrics.horizontalAdvance(u"中"_qs + text + u"中"_qs) <= neighbours) {
            std::printf("“%s” takes no room\n", qUtf8Printable(text));
            ++empty;
        }
    }
    std::printf("%lld texts laid out and painted, %d of them in no room\n", static_cast<long long>(texts.size()),
                empty);
    return 0;
}
