#include "support/core/unwritable_preferences.h"

#include "base/files.h"
#include "core/config/build_settings.h"
#include "core/storage/profile_files.h"
#include "core/storage/session_store.h"
#include "support/waiting.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <stdexcept>

namespace quorvia::testing {

UnwritablePreferences::UnwritablePreferences()
    : _path(preferencesPath(BuildSettings::current().supportFolder, preferencesBaseName(SessionStore::profile()))) {
    await(SessionStore::current()->flush());
    _content = readFile(_path);
    if (!QFile::remove(_path) || !QDir().mkpath(_path)) {
        throw std::runtime_error("No folder could take the place of " + _path.toStdString());
    }
}

UnwritablePreferences::~UnwritablePreferences() {
    // The folder stays empty: a write that got into it would show that the file was not the one written.
    if (!QDir().rmdir(_path)) {
        ADD_FAILURE() << "The folder in place of " << _path.toStdString() << " could not be removed";
        return;
    }
    writeFileAtomically(_path, _content);
}

} // namespace quorvia::testing
