/*
 * Shows one local picture on black, zoomable down to a scale of 0.5, with a text if it fails;
 * Escape closes the page, and other keys go to the base class.
 */
#include "features/chat/ui/media/image_file_preview_page.h"

#include "shared/components/image/zoomable_image.h"

#include <QKeyEvent>

namespace quorvia {

ImageFilePreviewPage::ImageFilePreviewPage(const QString& title, const QString& path) {
    setTitle(title);
    setBackground(ui::color::kBlack);
    setBody(new ZoomableImage(
        {.localPath = path}, {.minScale = 0.5, .background = ui::color::kBlack, .failureText = u"图片文件无法预览"_s}));
}

void ImageFilePreviewPage::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        return pop();
    }
    Page::keyPressEvent(event);
}

} // namespace quorvia
