#include "core/diagnostics/kiv_diagnostics.h"

#include "base/async.h"
#include "base/before_qt_ends.h"
#include "core/config/app_version.h"
#include "core/diagnostics/bounded_list.h"
#include "core/diagnostics/kiv_operation_log.h"
#include "core/diagnostics/log/event_builder.h"
#include "core/network/api_client.h"
#include "core/network/client_identity.h"

#include <utility>

namespace quorvia {

namespace {

constexpr qsizetype kMaxPendingReports = 20;

QStringList pendingReports;

/// Sends the pending reports, oldest first, until one fails.
class ReportUploader : public QObject {
public:
    explicit ReportUploader(std::shared_ptr<ApiClient> apiClient) : _apiClient(std::move(apiClient)) {}

    Task<> upload() {
        if (std::exchange(_uploading, true)) {
            co_return;
        }
        try {
            while (!pendingReports.isEmpty()) {
                const QString report = pendingReports.constFirst();
                co_await _send(report);
                // Newer reports may have pushed it out of the list meanwhile.
                pendingReports.removeOne(report);
            }
        } catch (const std::exception&) {
            // The next report or the next start of the services tries again.
        }
        _uploading = false;
    }

private:
    Task<Json> _send(const QString& report) const {
        const QString name = u"%1_%2.flt"_s.arg(kClientKind, QString::number(Clock::current().nowMs()));
        return _apiClient->postMultipart(
            u"/sys/errlog"_s, {.fieldName = u"uploadFile"_s, .fileBytes = report.toUtf8(), .filename = name});
    }

    std::shared_ptr<ApiClient> _apiClient;
    bool _uploading = false;
};

std::unique_ptr<ReportUploader> uploader;

QString reportText(const QString& error, const std::optional<QString>& stackTrace) {
    QStringList lines{
        u"time="_s + toIsoText(Clock::current().now(), TimeZone::local),
        u"platform=%1 %2"_s.arg(kPlatformName, platformVersionText()),
        u"error="_s + error,
    };
    if (stackTrace) {
        lines.append(u"stack="_s + *stackTrace);
    }
    return lines.join(u'\n');
}

} // namespace

void KivDiagnostics::configure(std::shared_ptr<ApiClient> apiClient,
                               std::shared_ptr<KivBootstrapDomainManager> bootstrapManager) {
    runBeforeQtEnds(&KivDiagnostics::shutdown);
    KivOperationLog::configure(apiClient->store(), std::move(bootstrapManager));
    uploader = std::make_unique<ReportUploader>(std::move(apiClient));
    uploader->upload();
}

void KivDiagnostics::shutdown() {
    KivOperationLog::shutdown();
    uploader.reset();
}

void KivDiagnostics::reset() {
    shutdown();
    KivOperationLog::reset();
    pendingReports.clear();
}

Task<> KivDiagnostics::report(QString error, std::optional<QString> stackTrace) {
    KivOperationLog::record(
        u"crash"_s, u"%1_error"_s.arg(kClientKind),
        {.result = u"error"_s, .message = error, .details = Json::object({{"stack", stackTrace.value_or(QString())}})});
    co_await KivOperationLog::flushNow({.waitForNetwork = true});

    pendingReports.append(reportText(error, stackTrace));
    keepNewest(pendingReports, kMaxPendingReports);
    if (uploader) {
        co_await settled(uploader->upload());
    }
}

} // namespace quorvia
