#include "host/channels/media_permissions_channel.h"

#include "base/text.h"

#include <QDesktopServices>

namespace quorvia::host {

using host_api::Success;

namespace {

struct Devices {
    bool microphone = false;
    bool camera = false;
};

QUrl privacyPageFor(Devices wanted) {
    if (!wanted.camera) {
        return {u"ms-settings:privacy-microphone"_s};
    }
    return {wanted.microphone ? u"ms-settings:privacy"_s : u"ms-settings:privacy-webcam"_s};
}

} // namespace

bool openSystemSettings(const QUrl& page) {
    return os::hasPrivacySettings() && QDesktopServices::openUrl(page);
}

host_api::Reply MediaPermissionsChannel::operator()(const host_api::MethodCall& call) const {
    const Devices wanted{.microphone = call.argument<bool>(u"microphone"_s),
                         .camera = call.argument<bool>(u"camera"_s)};
    if (call.method == u"status" || call.method == u"request") {
        const bool granted = (!wanted.microphone || isGranted(os::MediaDevice::microphone)) &&
                             (!wanted.camera || isGranted(os::MediaDevice::camera));
        if (!granted && call.method == u"request") {
            openPage(privacyPageFor(wanted));
        }
        return Success{granted};
    }
    if (call.method == u"openSettings") {
        return Success{openPage(privacyPageFor(wanted))};
    }
    return host_api::NotImplemented{};
}

} // namespace quorvia::host
