#pragma once

#include "shared/components/image/kiv_media_image_provider.h"

#include <QString>

class QWidget;

namespace quorvia {

class KivAppState;

/// The enterprise's logo or one of its pictures.
struct EnterprisePicture {
    QString reference;
    /// The reference is the path of a file that the user has just picked. Any other is an address, even when a file
    /// of that name exists: it may come from the server, which must not be able to have a file shown or uploaded.
    bool picked = false;

    /// Empty when the reference gives no address.
    [[nodiscard]] KivMediaImageProvider source(const KivAppState& appState) const;

    friend bool operator==(const EnterprisePicture&, const EnterprisePicture&) = default;
};

/// A round logo. A building stands in only where there is no source at all.
QWidget* enterpriseLogo(const KivMediaImageProvider& source, int radius);

} // namespace quorvia
