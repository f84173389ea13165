#include "core/config/app_config.h"

#include "base/text.h"
#include "core/config/build_settings.h"

#include <QUrl>

namespace quorvia {

namespace {

bool isHttpsOrigin(const QUrl& url) {
    return url.isValid() && url.scheme() == u"https" && !url.host().isEmpty() && url.userInfo().isEmpty() &&
           url.path().isEmpty() && !url.hasQuery() && !url.hasFragment();
}

} // namespace

QStringList AppConfig::operationLogBases() {
    QStringList bases;
    for (const QString& setting : BuildSettings::current().logUploadBases) {
        QString base = trim(setting);
        while (base.endsWith(u'/')) {
            base.chop(1);
        }
        if (isHttpsOrigin(QUrl(base, QUrl::StrictMode)) && !bases.contains(base)) {
            bases.append(base);
        }
    }
    return bases;
}

} // namespace quorvia
