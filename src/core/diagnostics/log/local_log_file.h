#pragma once

#include "base/worker.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <mutex>

namespace quorvia {

/// The log on disk, one event per line. It is written on a thread of its own and cut back once it passes 5 MiB.
/// A write that fails is skipped; the destructor waits for those that are pending.
class LocalLogFile {
public:
    explicit LocalLogFile(QString path);

    void append(const QString& line);
    /// Ends when every line appended so far has been written.
    Task<> drained();
    /// Empty when the file cannot be read.
    Task<QStringList> lines();

private:
    void _writePending();

    const QString _path;
    std::mutex _mutex;
    QStringList _pending;
    SerialWorker _worker; ///< Last, so that its jobs have ended before the other members go.
};

} // namespace quorvia
