#include "core/storage/session_store.h"

#include "base/clock.h"
#include "base/files.h"
#include "base/text.h"
#include "base/worker.h"
#include "core/config/app_version.h"
#include "core/config/build_settings.h"
#include "core/storage/preferences_file.h"
#include "core/storage/profile_files.h"

#include <QDir>
#include <QRegularExpression>

#include <algorithm>

namespace quorvia {
namespace {

constexpr QStringView kProfileArgument = u"--kiv-profile=";
const QString kInstallVersionKey = u"kiv.windows.installVersion"_s;
const QString kSavedAccountsKey = u"kiv.windows.savedAccounts"_s;

int processProfile = 1;
/// What `current` answered last.
std::weak_ptr<SessionStore> sharedStore;

} // namespace

QString unwritableDataFolderMessage(const QString& folder) {
    return u"无法写入数据文件夹 %1，请确认它可以写入且磁盘仍有空间"_s.arg(QDir::toNativeSeparators(folder));
}

UnwritableDataFolderException::UnwritableDataFolderException(const QString& folder)
    : Error(unwritableDataFolderMessage(folder)), _folder(folder) {}

const QString SessionStore::kRecoveredAtKey = u"kiv.windows.preferencesRecoveredAt"_s;

void SessionStore::configureProfile(const QStringList& arguments) {
    static const QRegularExpression number(uR"(^[1-9][0-9]{0,3}\z)"_s);
    const auto argument =
        std::ranges::find_if(arguments, [](const QString& text) { return text.startsWith(kProfileArgument); });
    const QString value = argument == arguments.end() ? QString() : trim(argument->sliced(kProfileArgument.size()));
    processProfile = number.match(value).hasMatch() ? value.toInt() : 1;
}

int SessionStore::profile() {
    return processProfile;
}

bool SessionStore::isSecondaryProfile() {
    return processProfile != 1;
}

QString SessionStore::fileNameSuffix() {
    return isSecondaryProfile() ? u"_profile_%1"_s.arg(processProfile) : QString();
}

std::shared_ptr<SessionStore> SessionStore::current() {
    const Location location{.folder = BuildSettings::current().supportFolder, .profile = processProfile};
    std::shared_ptr<SessionStore> store = sharedStore.lock();
    if (!store || store->_location != location) {
        store = std::make_shared<SessionStore>(location, Clock::current());
        sharedStore = store;
    }
    return store;
}

Task<> SessionStore::flushCurrent() {
    const std::shared_ptr<SessionStore> store = sharedStore.lock();
    return store ? store->flush() : Task<>::ready();
}

SessionStore::SessionStore(Location location, Clock& clock)
    : _location(std::move(location)),
      _clock(clock),
      _file(std::make_shared<PreferencesFile>(
          preferencesPath(_location.folder, preferencesBaseName(_location.profile)))) {}

SessionStore::~SessionStore() = default;

Task<std::optional<QString>> SessionStore::readString(QString key) {
    co_await opened();
    co_return _file->value(_profileScopedKey(key)).asString();
}

Task<> SessionStore::writeString(QString key, QString value) {
    return _write(std::move(key), std::move(value));
}

Task<std::optional<qint64>> SessionStore::readInt(QString key) {
    const std::optional<QString> text = co_await readString(std::move(key));
    co_return text ? parseInteger(*text) : std::nullopt;
}

Task<> SessionStore::writeInt(QString key, qint64 value) {
    return _write(std::move(key), QString::number(value));
}

Task<QStringList> SessionStore::readStringList(QString key) {
    co_await opened();
    co_return textsIn(_file->value(_profileScopedKey(key)));
}

Task<> SessionStore::writeStringList(QString key, QStringList values) {
    return _write(std::move(key), Json::arrayOf(values));
}

Task<> SessionStore::remove(QString key) {
    ++_removalCounts[key];
    return _write(std::move(key), nullptr);
}

Task<> SessionStore::removeTogether(QStringList keys) {
    for (const QString& key : std::as_const(keys)) {
        ++_removalCounts[key];
    }
    co_await opened();
    std::vector<std::pair<QString, Json>> before;
    for (const QString& key : std::as_const(keys)) {
        const QString scoped = _profileScopedKey(key);
        before.emplace_back(scoped, _file->value(scoped));
        _file->set(scoped, nullptr);
    }
    try {
        co_await _file->save();
    } catch (const std::exception&) {
        // A key that was written again meanwhile keeps its new value.
        for (const auto& [scoped, value] : before) {
            if (_file->value(scoped).isAbsent()) {
                _file->set(scoped, value);
            }
        }
        throw;
    }
}

int SessionStore::removalCount(const QString& key) const {
    return _removalCounts.value(key);
}

Task<> SessionStore::writeDesktopSavedAccountValues(QStringList values) {
    return writeStringList(kSavedAccountsKey, std::move(values));
}

Task<QStringList> SessionStore::readDesktopSavedAccountValues() {
    co_await opened();
    const QStringList values = co_await runOnWorker(
        [folder = _location.folder] { return kivReadWindowsProfileStringLists(folder, kSavedAccountsKey); });
    co_return values.isEmpty() ? co_await readStringList(kSavedAccountsKey) : values;
}

Task<> SessionStore::flush() {
    co_await opened();
    co_await _save();
}

Task<> SessionStore::_write(QString key, Json value) {
    co_await opened();
    _file->set(_profileScopedKey(key), std::move(value));
    co_await _save();
}

Task<> SessionStore::_save() {
    try {
        co_await _file->save();
    } catch (const FileException&) {
        // What the system says names the temporary file; the user needs to know which folder to mend.
        throw UnwritableDataFolderException(_location.folder);
    }
}

Task<> SessionStore::opened() {
    if (!_preparation) {
        _preparation = _prepare();
    }
    return *_preparation;
}

Task<> SessionStore::_prepare() {
    if (!co_await _file->load()) {
        // Starting from nothing clears the sign-in, the device id and every cache at once.
        co_await runOnWorker([location = _location, nowMs = _clock.nowMs()] {
            kivBackupCorruptPreferencesFile(location.folder, preferencesBaseName(location.profile), nowMs);
        });
        _file->set(_profileScopedKey(kRecoveredAtKey), toIsoText(_clock.now(), TimeZone::utc));
    }
    _file->set(kInstallVersionKey, kAppVersionWithBuild.toString());
    co_await _save();
}

QString SessionStore::_profileScopedKey(const QString& key) const {
    return profileScopedKey(_location.profile, key);
}

} // namespace quorvia
