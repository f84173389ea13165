#pragma once

#include "shared/components/image/picture.h"
#include "shared/components/kit/binding/value.h"
#include "shared/components/kit/list/row_layout.h"
#include "shared/components/kit/theme/colors.h"

#include <QWidget>

#include <memory>
#include <optional>

namespace quorvia {

struct CachedImageOptions {
    /// An absolute address, or blank for none.
    ui::Text url;
    /// Preferred to `url` while the file exists.
    ui::Text localPath;
    /// In a direction without a size the widget takes the room there is.
    std::optional<int> width;
    std::optional<int> height;
    ImageFit fit = ImageFit::cover;
    QColor placeholderColor = ui::withOpacity(ui::color::kBlack, 6);
    int cornerRadius = 0;
    /// Decodes at the stored size, for a view that zooms.
    bool fullSize = false;
    /// In place of `height`: as high as the image is at the widget's width.
    bool keepsAspect = false;
};

class CachedImageFace;

/// An image from a local file or the media cache. Until it is there a spinner shows; when it cannot be had, a note
/// that loads it again on a tap. A failed download is also tried again by itself, three times.
class KivCachedImage : public QWidget {
public:
    explicit KivCachedImage(CachedImageOptions options);
    ~KivCachedImage() override;

    /// Null until it has loaded.
    [[nodiscard]] SharedPicture picture() const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void _showState();

    std::unique_ptr<CachedImageFace> _face;
    QWidget* _retryArea = nullptr;
    QSize _imageSize;
};

/// The same image in a painted row, where `box` gives the size. It becomes a region called `name`, with `gestures`;
/// while the image has failed, a tap loads it again instead.
void addCachedImage(ui::RowLayout& row, const QRect& box, CachedImageOptions options, const QString& name,
                    ui::Gestures gestures = {});

} // namespace quorvia
