#include "core/update/app_update_service.h"

#include "core/config/app_version.h"
#include "core/network/api_client.h"
#include "core/platform/system_shell.h"
#include "core/storage/session_store.h"

#include <QUrl>

#include <utility>

namespace quorvia {

namespace {

const QString kSeenVersionKey = u"kiv.update.seen.version"_s;

bool offersVersion(const KivAppUpdate& update) {
    return update.updateAvailable && !update.version.isEmpty();
}

} // namespace

KivAppUpdate KivAppUpdate::fromResponse(const Json& reply) {
    const auto text = [&data = reply["data"]](Key key) { return trim(data[key].textOr()); };
    return {
        .updateAvailable = parseInteger(text("updateflag")) == 1,
        .forced = parseInteger(text("forceflag")) == 1,
        .version = text("version"),
        .content = text("content"),
        .url = text("url"),
        .manualOperationUrl = text("manualOperationUrl"),
    };
}

AppUpdateService::AppUpdateService(std::shared_ptr<ApiClient> apiClient) : _apiClient(std::move(apiClient)) {}

Task<KivAppUpdate> AppUpdateService::check() {
    const KivAppUpdate update = KivAppUpdate::fromResponse(
        co_await _apiClient->getJson(u"/sys/version.tio_x"_s, {.query = {{"version", kAppVersion.toString()}}}));
    const std::optional<QString> seen = co_await _apiClient->store()->readString(kSeenVersionKey);
    _setHasUnseenUpdate(offersVersion(update) && update.version != seen);
    co_return update;
}

Task<> AppUpdateService::markSeen(KivAppUpdate update) {
    if (offersVersion(update)) {
        co_await _apiClient->store()->writeString(kSeenVersionKey, update.version);
        _setHasUnseenUpdate(false);
    }
}

Task<bool> AppUpdateService::openDownloadPage(const KivAppUpdate& update) const {
    const QString path = update.url.isEmpty() ? update.manualOperationUrl : update.url;
    const QUrl address(_apiClient->resourceUrl(path).value_or(QString()));
    // Without a base a relative path comes back as it is, and the system would take that for a local program.
    if (!address.isValid() || address.isRelative()) {
        return Task<bool>::ready(false);
    }
    return SystemShell::current().open(address.toString(QUrl::FullyEncoded));
}

QString AppUpdateService::clientLabel() {
    return u"Quorvia Windows 桌面端"_s;
}

void AppUpdateService::_setHasUnseenUpdate(bool value) {
    if (std::exchange(_hasUnseenUpdate, value) != value) {
        emit changed();
    }
}

} // namespace quorvia
