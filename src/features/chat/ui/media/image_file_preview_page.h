#pragma once

#include "shared/components/kit/navigation/page.h"

namespace quorvia {

/// A picture file from a message, on black, to zoom and move.
class ImageFilePreviewPage final : public ui::Page {
public:
    ImageFilePreviewPage(const QString& title, const QString& path);

private:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace quorvia
