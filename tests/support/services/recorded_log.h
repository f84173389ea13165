#pragma once

#include "base/json.h"

#include <QList>
#include <QString>

namespace quorvia::testing {

/// The log lines of that action, parsed; all of them for the empty action.
[[nodiscard]] QList<Json> entriesWithAction(const QStringList& lines, const QString& action);

/// Runs the operation log and the start-up diagnostics on the current store while it lives, and reads them back.
/// A fake clock and the stand-in's settings must be in place before it.
class RecordedLog {
public:
    RecordedLog();
    RecordedLog(const RecordedLog&) = delete;
    RecordedLog& operator=(const RecordedLog&) = delete;
    ~RecordedLog();

    /// The events so far, oldest first; with an action, only those of that action.
    [[nodiscard]] QList<Json> events(const QString& action = {}) const;
    [[nodiscard]] QList<Json> milestones(const QString& action = {}) const;
};

} // namespace quorvia::testing
