#pragma once

#include "base/async.h"
#include "base/json.h"
#include "base/task.h"

#include <QString>

#include <memory>

namespace quorvia {

/// A JSON object that is read once, kept in memory and rewritten whole, off the UI thread, after changes.
class PreferencesFile : public std::enable_shared_from_this<PreferencesFile> {
public:
    explicit PreferencesFile(QString path);

    /// False, with the values left empty, if the content is no JSON object. A missing or blank file is empty.
    Task<bool> load();

    [[nodiscard]] const Json& value(const QString& key) const { return _values[key]; }
    /// Null removes the key. The change stays in memory until `save`.
    void set(const QString& key, Json value);

    /// Ends when every change so far is on disk. After a failure the changes are written with the next save.
    Task<> save();

private:
    Task<> _write();

    QString _path;
    Json _values = Json::object();
    bool _changed = false;
    bool _writeQueued = false;
    TaskQueue _writes;
    Task<> _latestWrite = Task<>::ready();
};

} // namespace quorvia
