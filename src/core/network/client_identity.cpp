#include "core/network/client_identity.h"

#include "base/random.h"
#include "base/text.h"
#include "core/config/app_version.h"
#include "core/storage/session_store.h"

namespace quorvia {
namespace {

constexpr qsizetype kDeviceIdBytes = 16;

} // namespace

QString kivClientPlatformHeader() {
    return u"desktop"_s;
}

QString deviceIdKey() {
    return u"kiv.%1.deviceId"_s.arg(kClientKind);
}

Task<QString> stableDeviceIdOf(std::shared_ptr<SessionStore> store, Random* random) {
    const QString key = deviceIdKey();
    // Once the store is open, nothing waits between the read and the write, so two first callers get one id.
    co_await store->opened();
    QString id = (co_await store->readString(key)).value_or(QString());
    if (id.isEmpty()) {
        id = QString::fromLatin1(random->bytes(kDeviceIdBytes).toHex());
        co_await store->writeString(key, id);
    }
    co_return id;
}

HttpHeaders clientHeadersFor(const QString& deviceId, const std::optional<QString>& cookie) {
    const QString kind = kClientKind.toString();
    HttpHeaders headers{
        {u"Accept"_s, u"application/json"_s},
        {u"tio-appversion"_s, kAppVersionWithBuild.toString()},
        {u"tio-cid"_s, kind},
        {u"tio-client-source"_s, kind},
        {u"tio-client-platform"_s, kivClientPlatformHeader()},
        {u"tio-imei"_s, deviceId},
        {u"tio-deviceinfo"_s, kProductName.toString() + u' ' + kivClientPlatformHeader()},
    };
    if (cookie && !cookie->isEmpty()) {
        headers.set(u"Cookie"_s, *cookie);
    }
    return headers;
}

} // namespace quorvia
