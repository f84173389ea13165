#include "core/storage/preferences_file.h"

#include "base/files.h"
#include "base/worker.h"

#include <QFileInfo>

#include <optional>

namespace quorvia {

PreferencesFile::PreferencesFile(QString path) : _path(std::move(path)) {}

Task<bool> PreferencesFile::load() {
    const Json content = co_await runOnWorker([path = _path] {
        const QByteArray bytes = QFileInfo::exists(path) ? readFile(path) : QByteArray();
        return bytes.trimmed().isEmpty() ? Json::object() : Json(Json::parse(bytes));
    });
    if (content.isObject()) {
        _values = content;
    }
    co_return content.isObject();
}

void PreferencesFile::set(const QString& key, Json value) {
    if (_values[key] == value) {
        return;
    }
    if (value.isNull()) {
        _values.remove(key);
    } else {
        _values.set(key, std::move(value));
    }
    _changed = true;
}

Task<> PreferencesFile::save() {
    if (_changed && !std::exchange(_writeQueued, true)) {
        _latestWrite = _writes.add([self = shared_from_this()] { return self->_write(); });
    }
    return _latestWrite;
}

Task<> PreferencesFile::_write() {
    // The changes of this turn of the event loop share the write.
    co_await nextTurn();
    _writeQueued = false;
    _changed = false;
    try {
        co_await runOnWorker([path = _path, values = _values] { writeFileAtomically(path, values.toUtf8()); });
    } catch (const std::exception&) {
        _changed = true;
        throw;
    }
}

} // namespace quorvia
