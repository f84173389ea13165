#include "core/diagnostics/export/diagnostics_archive.h"

#include "core/diagnostics/export/zip_archive.h"
#include "core/diagnostics/kiv_local_diagnostics.h"
#include "core/diagnostics/kiv_operation_log.h"

namespace quorvia {

Task<DiagnosticsExport> exportDiagnosticsArchive(QString path, qint64 timeStamp) {
    const QStringList operations = co_await KivOperationLog::localLogEntries();
    const QStringList startup = co_await KivLocalDiagnostics::entries();
    co_await writeZipArchive(path,
                             {ZipEntry::ofLines(u"quorvia-operation-%1.jsonl"_s.arg(timeStamp), operations),
                              ZipEntry::ofLines(u"quorvia-startup-%1.jsonl"_s.arg(timeStamp), startup)},
                             u"诊断包压缩失败"_s);
    co_return {operations.size(), startup.size()};
}

} // namespace quorvia
