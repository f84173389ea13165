/*
 * Defines the light theme and applies it to the whole application: a Fusion-based style, fonts,
 * palettes and Qt's own translations. AppTheme::light() holds values that widgets can read
 * directly, while install() reaches stock widgets through the style and the palette. In ThemeStyle
 * the scroll bar's parts and its painted thumb both come from subControlRect(), so a change there
 * moves them together.
 */
#include "shared/components/kit/theme/app_theme.h"

#include "shared/components/kit/theme/painting.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QPainter>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QToolTip>
#include <QTranslator>

namespace quorvia::ui {
namespace {

constexpr int kScrollBarExtent = 10;
constexpr int kShortestThumb = 32;

/// The texts of Qt's own widgets, such as the file dialog, in Chinese, from Qt's translations where they are
/// installed (beside the program on Windows). Without them those widgets speak English.
void installToolkitTranslations() {
    // load() looks for qtbase_zh_CN and then for less specific names.
    auto* translator = new QTranslator(qApp);
    if (translator->load(QLocale(QLocale::Chinese, QLocale::China), u"qtbase"_s, u"_"_s,
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator);
    } else {
        delete translator;
    }
}

/// Restyles the few stock widgets in use: scroll bars, tooltips and editors.
class ThemeStyle final : public QProxyStyle {
public:
    ThemeStyle() : QProxyStyle(u"Fusion"_s) {}

    using QProxyStyle::polish;
    // The using line above keeps the palette and application overloads visible, which this
    // override would otherwise hide.
    void polish(QWidget* widget) override {
        QProxyStyle::polish(widget);
        if (qobject_cast<QScrollBar*>(widget)) {
            // A scroll bar normally promises to fill its whole area. This style draws just a
            // thumb, so without clearing the flag the pixels around it could be left undefined.
            widget->setAttribute(Qt::WA_OpaquePaintEvent, false);
        }
    }

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        switch (metric) {
        case PM_ScrollBarExtent:
        case PM_ScrollView_ScrollBarOverlap:
            // An overlap equal to the extent lays the bar over the contents, so it takes no room
            // from them.
            return kScrollBarExtent;
        case PM_ToolTipLabelFrameWidth:
            return 5;
        default:
            return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* result) const override {
        switch (hint) {
        case SH_ScrollBar_Transient:
            return 1;
        case SH_ScrollBar_ContextMenu:
            return 0;
        case SH_LineEdit_PasswordCharacter:
            return u'•';
        default:
            return QProxyStyle::styleHint(hint, option, widget, result);
        }
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        // Focus frames and the corner between two scroll bars match neither branch and are left
        // undrawn.
        if (element == PE_PanelTipLabel) {
            painter->fillRect(option->rect, color::kDarkSurface);
        } else if (element != PE_FrameFocusRect && element != PE_PanelScrollAreaCorner) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
        }
    }

    // Splits a scroll bar into the space before the thumb, the thumb, and the space after it. A
    // bar 400 long with range 0 to 1600 and page step 400 has whole = 2000 and thumb = 80; at
    // position 800 the thumb starts at 160 of the 320 it can travel, and the page areas cover 0 to
    // 160 and 240 to 400.
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                         const QWidget* widget) const override {
        const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (control != CC_ScrollBar || !bar) {
            return QProxyStyle::subControlRect(control, option, part, widget);
        }
        const bool vertical = bar->orientation == Qt::Vertical;
        const int length = vertical ? bar->rect.height() : bar->rect.width();
        // Widened before subtracting, since a large range could overflow int; at least 1, so a bar
        // with no range and no page step does not divide by zero.
        const qint64 whole = std::max<qint64>(1, qint64(bar->maximum) - bar->minimum + bar->pageStep);
        // A page step of 10 over the same range would give 2 pixels, so the thumb is raised to 32,
        // but never past the bar's own length.
        const int thumb = std::min(length, std::max(kShortestThumb, int(qint64(length) * bar->pageStep / whole)));
        const int start = sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition, length - thumb);
        const auto span = [&](int from, int size) {
            return vertical ? QRect(0, from, bar->rect.width(), size) : QRect(from, 0, size, bar->rect.height());
        };
        switch (part) {
        case SC_ScrollBarGroove:
            return span(0, length);
        case SC_ScrollBarSlider:
            return span(start, thumb);
        case SC_ScrollBarSubPage:
            return span(0, start);
        case SC_ScrollBarAddPage:
            return span(start + thumb, length - start - thumb);
        default:
            // Arrow buttons get an empty rectangle, so the bar has none.
            return {};
        }
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override {
        const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (control != CC_ScrollBar || !bar) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
        } else if (bar->maximum > bar->minimum) {
            // Nothing is drawn when there is no range to scroll. The 10 pixel bar shows a thumb 4
            // wide at rest and 6 under the mouse or while pressed; the area that takes the mouse
            // stays the full 10.
            const bool active = bar->state.testAnyFlags(State_MouseOver | State_Sunken);
            const int inset = active ? 2 : 3;
            const QRect thumb = subControlRect(control, option, SC_ScrollBarSlider, widget);
            drawBox(*painter, thumb.adjusted(inset, inset, -inset, -inset), rgb(0x6B7280, active ? 60 : 32), 4);
        }
    }
};

} // namespace

const AppTheme& AppTheme::light() {
    static const AppTheme theme{
        .primary = color::kAccent,
        .surface = color::kSurface,
        .pageBackground = color::kWhite,
        .fontFamilies = {u"PingFang SC"_s, u"Microsoft YaHei UI"_s, u"Noto Sans CJK SC"_s, u"Segoe UI Emoji"_s,
                         u"Noto Color Emoji"_s},
        .titleBar = {.background = color::kWhite, .title = type::kTitle, .height = 56},
        .navigationBar = {.background = color::kWhite,
                          .selected = color::kFocus,
                          .unselected = color::kIcon,
                          .label = {12, 500, color::kIcon}},
        .inputField = {.fill = color::kWhite,
                       .padding = {18, 15, 18, 15},
                       .radius = 26,
                       .outline = color::kFieldOutline,
                       .focusedOutline = color::kFocus},
    };
    return theme;
}

void AppTheme::install() const {
    // The style doubles as the mark that the theme is installed, so a second call adds no second
    // translator.
    if (dynamic_cast<ThemeStyle*>(QApplication::style())) {
        return;
    }
    QApplication::setStyle(new ThemeStyle);
    QApplication::setFont(type::kBody.font());

    QPalette palette(color::kFill, pageBackground);
    palette.setColor(QPalette::Base, surface);
    palette.setColor(QPalette::WindowText, color::kIcon);
    palette.setColor(QPalette::Text, color::kText);
    // Set after the line above, which writes the colour for all groups and would overwrite the
    // disabled one.
    palette.setColor(QPalette::Disabled, QPalette::Text, color::kHintText);
    palette.setColor(QPalette::PlaceholderText, color::kHintText);
    palette.setColor(QPalette::Highlight, color::kAccentDisabled);
    palette.setColor(QPalette::HighlightedText, color::kText);
    palette.setColor(QPalette::Link, color::kAccentText);
    palette.setColor(QPalette::ToolTipBase, color::kDarkSurface);
    palette.setColor(QPalette::ToolTipText, color::kWhite);
    QApplication::setPalette(palette);
    // Tooltips keep a palette and font of their own, apart from the application's.
    QToolTip::setPalette(palette);
    QToolTip::setFont(type::kCaption.font());
    installToolkitTranslations();
}

} // namespace quorvia::ui
