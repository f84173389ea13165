#include "core/diagnostics/export/kiv_windows_crash_bundle.h"

#include "base/clock.h"
#include "core/config/app_version.h"
#include "core/config/build_settings.h"
#include "core/diagnostics/export/zip_archive.h"
#include "core/diagnostics/kiv_local_diagnostics.h"
#include "core/diagnostics/kiv_operation_log.h"
#include "core/storage/session_store.h"

#include <QFileInfo>

#include <algorithm>

namespace quorvia {

namespace {

const QString kReadme =
    u"Quorvia Windows 崩溃包\n\n"
    "本压缩包由用户手动导出，包含当前账号窗口的原生崩溃标记、可用的 .dmp 转储、操作日志和启动诊断。\n"
    "内存转储可能包含崩溃瞬间的内存数据，请只通过可信的客服/技术支持渠道发送，不会由客户端自动上传。\n"_s;

QString safeForm(const QString& text) {
    const auto isUnsafe = [](QChar unit) {
        return !(unit.unicode() < 0x80 && unit.isLetterOrNumber()) && !QStringView(u".+_-").contains(unit);
    };
    QString safe = trim(text);
    std::ranges::replace_if(safe, isUnsafe, QChar(u'_'));
    return safe.isEmpty() ? u"unknown"_s : safe;
}

Json reportVariables() {
    Json variables = Json::object();
    for (const QString& setting : BuildSettings::current().reportVariables) {
        variables.set(setting.section(u'=', 0, 0), setting.section(u'=', 1));
    }
    return variables;
}

Json manifestOf(const QList<KivNativeCrashArtifact>& artifacts) {
    return Json::object({
        {"format", "kiv-windows-crash-bundle-v1"},
        {"reportName", KivWindowsCrashBundle::reportName()},
        {"exportedAt", toIsoText(Clock::current().now(), TimeZone::utc)},
        {"appVersion", kAppVersionWithBuild.toString()},
        {"buildName", kAppVersion.toString()},
        {"buildNumber", kAppVersionWithBuild.toString().section(u'+', 1)},
        {"reportVariables", reportVariables().with({{"platform", kPlatformName.toString()}})},
        {"profile", QString::number(SessionStore::profile())},
        {"markerFiles", Json::arrayOf(artifacts, &KivNativeCrashArtifact::markerName)},
    });
}

ZipEntry nativeEntry(const QString& path) {
    return {u"native/"_s + QFileInfo(path).fileName(), ZipEntry::File{path}};
}

} // namespace

Task<KivWindowsCrashExport> KivWindowsCrashBundle::exportToPath(QString path, QList<KivNativeCrashArtifact> artifacts) {
    if (artifacts.isEmpty()) {
        throw Error(u"没有可导出的崩溃文件"_s);
    }
    QList<ZipEntry> entries{{u"README.txt"_s, kReadme.toUtf8()},
                            {u"crash-bundle.json"_s, manifestOf(artifacts).toUtf8()}};
    entries.append(ZipEntry::ofLines(u"quorvia-operation.jsonl"_s, co_await KivOperationLog::localLogEntries()));
    entries.append(ZipEntry::ofLines(u"quorvia-startup.jsonl"_s, co_await KivLocalDiagnostics::entries()));

    KivWindowsCrashExport counts{.markerCount = artifacts.size()};
    for (const KivNativeCrashArtifact& artifact : std::as_const(artifacts)) {
        entries.append(nativeEntry(artifact.markerFile));
        if (artifact.dumpFile && QFileInfo::exists(*artifact.dumpFile)) {
            entries.append(nativeEntry(*artifact.dumpFile));
            ++counts.dumpCount;
        }
    }
    co_await writeZipArchive(path, entries, u"崩溃包压缩失败"_s);

    co_await KivOperationLog::markNativeCrashArtifactsExported(artifacts);
    KivOperationLog::record(u"crash"_s, u"native_windows_crash_bundle_exported"_s,
                            {.result = u"success"_s,
                             .details = Json::object({{"profile", QString::number(SessionStore::profile())},
                                                      {"markerCount", counts.markerCount},
                                                      {"dumpCount", counts.dumpCount},
                                                      {"missingDumpCount", counts.markerCount - counts.dumpCount}})});
    co_return counts;
}

QString KivWindowsCrashBundle::reportName() {
    QStringList words{u"quorvia-crash-v"_s + safeForm(kAppVersionWithBuild.toString())};
    const Json variables = reportVariables();
    for (const auto& [name, value] : variables.members()) {
        if (!isBlank(name) && !isBlank(value.textOr())) {
            words << safeForm(name) << safeForm(value.textOr());
        }
    }
    return words.join(u'-');
}

QString KivWindowsCrashBundle::suggestedFileName(qint64 milliseconds) {
    return u"%1-%2.zip"_s.arg(reportName(), QString::number(milliseconds));
}

} // namespace quorvia
