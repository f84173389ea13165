#pragma once

#include "core/storage/local_write_observer.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <exception>
#include <optional>

namespace quorvia {

/// The folder whose disk is full, or which the client may not write, when that is why the failure happened.
[[nodiscard]] std::optional<QString> unwritableFolderOf(const std::exception& failure);

/// Tells once that local writes fail for want of room or of rights, and again only after every file that failed so
/// has taken a write since: a small file that still fits says nothing of a large one. The chat goes on meanwhile;
/// what the server holds is fetched again, and the next write of a cache catches up.
class LocalWriteAlarm : public QObject, public LocalWriteObserver {
    Q_OBJECT

public:
    void failed(const QString& file, const std::exception& failure) override;
    void succeeded(const QString& file) override;

signals:
    /// The words for the user, with the folder and what to do.
    void raised(const QString& text);
    /// A file whose writes failed has taken one, so what failed may be written again.
    void writable(const QString& file);

private:
    QSet<QString> _failing;
};

} // namespace quorvia
