#include "app/shell/boot_page.h"

#include "base/text.h"

#include <QPainter>

namespace quorvia {

BootPage::BootPage() : _picture(u":/assets/branding/enterprise_collaboration_splash.png"_s) {
    setAccessibleName(u"Quorvia"_s);
}

void BootPage::paintEvent(QPaintEvent* /*event*/) {
    QRect target({}, _picture.size().scaled(size(), Qt::KeepAspectRatioByExpanding));
    target.moveCenter(rect().center());
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(target, _picture);
}

} // namespace quorvia
