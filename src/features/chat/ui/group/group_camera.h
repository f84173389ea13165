#pragma once

#include "base/task.h"
#include "shared/components/kit/pickers/image_picker.h"

#include <QString>

#include <optional>

class QWidget;

namespace quorvia {

/// Takes one still with the camera, turned to fit the request and saved as JPEG; none when the user cancels.
/// Fails with a plain text where there is no camera, or when it cannot be used.
Task<std::optional<QString>> takeCameraStill(QWidget* context, ui::ImageRequest request);

} // namespace quorvia
