#pragma once

#include "writer_process.h"

#include <QString>

namespace quorvia::testing {

/// Opens the folder as the next start would and checks, with gtest expectations, that the preferences and the message
/// store open without repair and hold every write of the round that the writer reported as completed, and that every
/// line of the operation log is whole. The log may skip events that it could not write, as on a full disk.
enum class LogWrites { kept, mayBeSkipped };
void expectCompletedWritesKept(const QString& folder, const QString& round, const WriterProcess& writer,
                               LogWrites log = LogWrites::kept);

} // namespace quorvia::testing
