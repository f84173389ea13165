#include "features/auth/ui/brand/brand_account_mark.h"

#include "shared/components/kit/kit.h"
#include "shared/components/kit/theme/painting.h"

#include <QPainter>

namespace quorvia {

namespace {

void drawLetters(QPainter& painter, const QRect& box, QColor ground, const QString& letters, double share) {
    ui::drawBox(painter, box, ground, box.width());
    ui::drawLine(painter, box, letters, {qRound(box.width() * share), 800, ui::color::kWhite}, Qt::AlignHCenter);
}

void drawMark(BrandAccountProvider provider, QPainter& painter, const QRect& box) {
    switch (provider) {
    case BrandAccountProvider::huawei:
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        return painter.drawPixmap(box, QPixmap(u":/assets/branding/huawei_id_auth_button.png"_s));
    case BrandAccountProvider::honor:
        return drawLetters(painter, box, ui::rgb(0x111111), u"H"_s, 0.48);
    case BrandAccountProvider::apple:
        ui::drawBox(painter, box, ui::rgb(0x2F3743), box.width());
        return ui::drawIcon(painter, box - QMargins(1, 1, 1, 1) * qRound(box.width() * 0.16), "apple"_icon,
                            ui::color::kWhite);
    case BrandAccountProvider::xiaomi:
        return drawLetters(painter, box, ui::rgb(0xFF6900), u"mi"_s, 0.4);
    case BrandAccountProvider::oppo:
        return drawLetters(painter, box, ui::rgb(0x0B9B57), u"O"_s, 0.54);
    case BrandAccountProvider::vivo:
        return drawLetters(painter, box, ui::rgb(0x4169E1), u"v"_s, 0.54);
    }
}

} // namespace

QWidget* brandAccountMark(BrandAccountProvider provider, int size) {
    return ui::named(defaultTitleOf(provider), ui::painted({size, size}, std::bind_front(drawMark, provider)));
}

} // namespace quorvia
