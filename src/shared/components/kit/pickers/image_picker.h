#pragma once

#include "base/task.h"

#include <QStringList>

#include <optional>

class QWidget;

namespace quorvia::ui {

struct ImageRequest {
    /// 0 for no limit. Pictures are never enlarged.
    int maxWidth = 0;
    int maxHeight = 0;
    /// For JPEG, from 1 to 100.
    int quality = 90;
    /// How many pictures `pickImages` answers at most; 0 for any number.
    int limit = 0;
};

/// Answers the paths of the chosen pictures. Where a size is asked for, each is turned upright, scaled and written
/// anew into a temporary folder that lasts as long as the process; an animation that fits stays as it is.
/// Fails with an `Error` when such a picture cannot be read or written.
Task<QStringList> pickImages(QWidget* context, ImageRequest request = {});
Task<std::optional<QString>> pickImage(QWidget* context, ImageRequest request = {});

} // namespace quorvia::ui
