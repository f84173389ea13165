#pragma once

#include "shared/components/image/kiv_media_image_provider.h"
#include "shared/components/kit/kit.h"

#include <QSet>

namespace quorvia {

class KivAppState;

/// The enterprise's profile as it stands when the page opens.
class EnterpriseInfoPage : public ui::Page {
public:
    explicit EnterpriseInfoPage(const KivAppState& appState);

private:
    /// Takes no room until the picture has loaded, and none if it cannot.
    [[nodiscard]] QWidget* _buildPicture(const KivMediaImageProvider& source);
    Task<> _fetch(KivMediaImageProvider source);

    ui::State<QSet<QString>> _loadedUrls{this};
};

} // namespace quorvia
