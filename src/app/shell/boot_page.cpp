#include "app/shell/boot_page.h"

#include "base/text.h"
#include "base/worker.h"
#include "shared/components/kit/theme/icon.h"

#include <QPainter>

namespace quorvia {

BootPage::BootPage() {
    setAccessibleName(u"Quorvia"_s);
    _decodePicture();
}

// Off the UI thread, so that the first frame does not wait for it; the state is often restored before it is there.
// Read past the pixmap cache: the picture shows once, for a moment, and would otherwise stay in memory all day.
Task<> BootPage::_decodePicture() {
    QImage picture = co_await runOnWorker(
        [] { return ui::readPngFile(u":/assets/branding/enterprise_collaboration_splash.png"_s); });
    _picture = QPixmap::fromImage(std::move(picture));
    update();
}

void BootPage::paintEvent(QPaintEvent* /*event*/) {
    if (_picture.isNull()) {
        return;
    }
    QRect target({}, _picture.size().scaled(size(), Qt::KeepAspectRatioByExpanding));
    target.moveCenter(rect().center());
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(target, _picture);
}

} // namespace quorvia
