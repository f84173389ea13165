#pragma once

#include "base/task.h"

#include <QString>

namespace quorvia {

struct DiagnosticsExport {
    qsizetype operationLineCount = 0;
    qsizetype startupEntryCount = 0;
};

/// Writes the operation log and the start-up diagnostics into a ZIP archive whose entries carry `timeStamp`.
Task<DiagnosticsExport> exportDiagnosticsArchive(QString path, qint64 timeStamp);

} // namespace quorvia
