#include "features/chat/ui/media/image_file_preview_page.h"

#include "shared/components/image/zoomable_image.h"

namespace quorvia {

ImageFilePreviewPage::ImageFilePreviewPage(const QString& title, const QString& path) {
    setTitle(title);
    setBackground(ui::color::kBlack);
    setBody(new ZoomableImage(
        {.localPath = path}, {.minScale = 0.5, .background = ui::color::kBlack, .failureText = u"图片文件无法预览"_s}));
}

} // namespace quorvia
