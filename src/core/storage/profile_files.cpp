#include "core/storage/profile_files.h"

#include "base/files.h"
#include "base/json.h"
#include "base/text.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <map>

namespace quorvia {
namespace {

constexpr int kReadAttempts = 3;
constexpr unsigned long kReadPauseMs = 12;

std::map<qint64, QString> profileFilesIn(const QDir& folder) {
    const QRegularExpression pattern(uR"(^kiv_preferences_profile_([1-9][0-9]*)\.json\z)"_s);
    std::map<qint64, QString> paths;
    for (const QString& name : folder.entryList(QDir::Files | QDir::NoSymLinks)) {
        if (const std::optional<qint64> profile = parseInteger(pattern.match(name).captured(1))) {
            paths.emplace(*profile, folder.filePath(name));
        }
    }
    return paths;
}

Json tryReadJson(const QString& path) {
    try {
        return Json::parse(readFile(path));
    } catch (const FileException&) {
        return {};
    }
}

/// The file's own process may be replacing it at this moment, so a failed read is repeated.
Json readForeignPreferences(const QString& path) {
    Json values = tryReadJson(path);
    for (int attempt = 1; attempt < kReadAttempts && !values.isObject(); ++attempt) {
        QThread::msleep(kReadPauseMs);
        values = tryReadJson(path);
    }
    return values;
}

} // namespace

QString preferencesBaseName(int profile) {
    return u"kiv_preferences_profile_%1"_s.arg(profile);
}

QString preferencesPath(const QString& folder, const QString& baseName) {
    return QDir(folder).filePath(baseName + u".json"_s);
}

QString profileScopedKey(qint64 profile, const QString& key) {
    return profile == 1 ? key : u"kiv.profile.%1."_s.arg(profile) + key;
}

std::optional<QString> kivBackupCorruptPreferencesFile(const QString& folder, const QString& baseName, qint64 nowMs) {
    QFile file(preferencesPath(folder, baseName));
    if (!file.exists()) {
        return std::nullopt;
    }
    const QString backupName = baseName + u".corrupt-%1"_s.arg(nowMs);
    QString backup = preferencesPath(folder, backupName);
    for (int number = 1; QFile::exists(backup); ++number) {
        backup = preferencesPath(folder, backupName + u"-%1"_s.arg(number));
    }
    if (!file.rename(backup)) {
        throw FileException(file.fileName(), file.errorString());
    }
    return backup;
}

QStringList kivReadWindowsProfileStringLists(const QString& folder, const QString& key) {
    QStringList texts;
    for (const auto& [profile, path] : profileFilesIn(QDir(folder))) {
        const Json values = readForeignPreferences(path);
        texts += textsIn(values.firstOf({profileScopedKey(profile, key), key}));
    }
    return texts;
}

QStringList textsIn(const Json& list) {
    QStringList texts;
    for (const Json& item : list.items()) {
        if (const std::optional<QString> text = item.asString()) {
            texts.append(*text);
        }
    }
    return texts;
}

} // namespace quorvia
