/*
 * Turns a picture's reference into an image source, a local file when just picked and a network
 * address otherwise, and builds the round logo from such a source.
 */
#include "features/discovery/ui/enterprise/enterprise_picture.h"

#include "core/network/api_client.h"
#include "features/auth/data/kiv_app_state.h"
#include "shared/components/image/kiv_safe_avatar.h"

namespace quorvia {

// Sets the path or the address, never both; a reference that cannot be resolved leaves the address
// empty.
KivMediaImageProvider EnterprisePicture::source(const KivAppState& appState) const {
    if (picked) {
        return {.localPath = reference};
    }
    return {.url = appState.repository().apiClient()->resourceUrl(reference).value_or(QString())};
}

QWidget* enterpriseLogo(const KivMediaImageProvider& source, int radius) {
    return new KivSafeAvatar({.url = source.url,
                              .radius = radius,
                              .icon = source.isEmpty() ? "building"_icon : ui::Icon(),
                              .localPath = source.localPath});
}

} // namespace quorvia
