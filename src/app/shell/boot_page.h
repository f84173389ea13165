#pragma once

#include "base/task.h"
#include "shared/components/kit/navigation/page.h"

#include <QPixmap>

namespace quorvia {

/// The splash that shows until the application state is restored.
class BootPage final : public ui::Page {
    Q_OBJECT

public:
    BootPage();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Task<> _decodePicture();

    /// Null until it is decoded.
    QPixmap _picture;
};

} // namespace quorvia
