/*
 * Decides which events are recorded and keeps that decision up to date. Each refresh reads the
 * enterprise id, gathers the base addresses and asks them in turn; the first usable answer is
 * written through the reference to the caller's mode. Failures end in the old mode, and the next
 * period tries again.
 */
#include "core/diagnostics/log/log_mode.h"

#include "base/form.h"
#include "base/json.h"
#include "core/bootstrap/bootstrap_domain_manager.h"
#include "core/config/build_settings.h"
#include "core/diagnostics/log/identity_stamp.h"
#include "core/network/http_client.h"

#include <utility>

namespace quorvia {

namespace {

constexpr auto kRefreshInterval = 900s;
// Holds for each base, and they are asked one after another: three that time out take 18 seconds.
constexpr auto kRequestLimit = 6s;

KivLogMode modeIn(const Json& reply) {
    // The mode may stand inside `data` or at the top level. `{"data":{"mode":"Errors"}}` gives
    // errors, while a missing or unknown mode gives full.
    const QString mode = (reply["data"].isObject() ? reply["data"] : reply)["mode"].textOr().toLower();
    if (mode == u"off") {
        return KivLogMode::off;
    }
    return mode == u"errors" ? KivLogMode::errors : KivLogMode::full;
}

} // namespace

bool isRecordedIn(KivLogMode mode, const QString& category, const QString& result) {
    // Crashes pass in the errors mode whatever their result is.
    return mode == KivLogMode::full || (mode == KivLogMode::errors && (result == u"error" || category == u"crash"));
}

LogModePoller::LogModePoller(KivLogMode& mode, Services services, Clock& clock)
    : _mode(mode), _services(std::move(services)), _timer(clock) {
    // The periodic timer first fires after a whole interval, so the first question is asked here.
    _refresh().ignoreFailure();
    _timer.startPeriodic(kRefreshInterval, [this] { _refresh().ignoreFailure(); });
}

Task<> LogModePoller::_refresh() {
    const QString enterpriseId = co_await storedEnterpriseId(_services.store);
    const QStringList bases = co_await _bases();
    for (const QString& base : bases) {
        if (const std::optional<KivLogMode> mode = co_await _ask(base, enterpriseId)) {
            // Set before the manager is told, so that a failure there cannot cost the new mode.
            _mode = *mode;
            if (_services.bootstrap) {
                co_await _services.bootstrap->recordSuccessfulBase(base);
            }
            co_return;
        }
    }
}

Task<QStringList> LogModePoller::_bases() {
    const QStringList candidates =
        _services.bootstrap ? co_await _services.bootstrap->candidateBaseUrls() : QStringList();
    // `mid` copes with an empty list, so without any built-in base the refresh simply asks nobody.
    co_return candidates.isEmpty() ? BuildSettings::current().bootstrapBases.mid(0, 1) : candidates;
}

Task<std::optional<KivLogMode>> LogModePoller::_ask(QString base, QString enterpriseId) {
    QUrl url(base + u"/api/client-log-config"_s);
    if (!enterpriseId.isEmpty()) {
        url = withQuery(url, {{"enterpriseId", enterpriseId}});
    }
    try {
        const HttpReply reply = co_await _services.client->fetch({.url = url, .timeouts = {.total = kRequestLimit}});
        const std::optional<Json> body = reply.isSuccess() ? Json::parse(reply.body) : std::nullopt;
        // An error status, an unparsable body and an exception all give no mode, which sends
        // `_refresh` on to the next base.
        co_return body ? std::optional(modeIn(*body)) : std::nullopt;
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

} // namespace quorvia
