#pragma once

#include "base/error_hook.h"
#include "base/task.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace quorvia {

class Clock;
class Json;
class PreferencesFile;

/// What the user is told when a folder of the client's data takes no writes: which folder, and what to do.
[[nodiscard]] QString unwritableDataFolderMessage(const QString& folder);

/// The preferences could not be written: the data folder is read-only, or its disk is full. Its message says so, in
/// the user's words, with the folder.
class UnwritableDataFolderException : public Error {
public:
    explicit UnwritableDataFolderException(const QString& folder);

    [[nodiscard]] const QString& folder() const { return _folder; }

private:
    QString _folder;
};

/// The persistent key-value store of one profile. Keys are scoped by the profile.
///
/// Reads come from memory. A change is visible at once, and is on disk when its task has ended; changes made close
/// together share one write, and a write that fails throws `UnwritableDataFolderException`. Every operation fails with
/// the same error if the file could not be opened.
class SessionStore : public std::enable_shared_from_this<SessionStore> {
public:
    /// Holds the time at which a corrupt file was moved aside, until the application has reported it.
    static const QString kRecoveredAtKey;

    /// Takes the process's profile from its first `--kiv-profile=` argument; anything unusable means profile 1.
    static void configureProfile(const QStringList& arguments);
    [[nodiscard]] static int profile();
    [[nodiscard]] static bool isSecondaryProfile();
    /// What other stores add to their file names: nothing for profile 1, else "_profile_" and the number.
    [[nodiscard]] static QString fileNameSuffix();

    /// The store of this process's profile in the application-support folder, shared by all who hold it.
    [[nodiscard]] static std::shared_ptr<SessionStore> current();
    /// `flush` of that store while anyone holds it; at once otherwise.
    static Task<> flushCurrent();

    struct Location {
        QString folder;
        int profile = 1;

        friend bool operator==(const Location&, const Location&) = default;
    };

    /// A store of its own, as another process would have. Must be owned by a `std::shared_ptr`.
    SessionStore(Location location, Clock& clock);
    ~SessionStore();

    /// Ends when the file has been read. From then on a read is done, and a change made, when its call returns.
    Task<> opened();

    Task<std::optional<QString>> readString(QString key);
    Task<> writeString(QString key, QString value);
    /// None when the key is absent or its text is no decimal integer.
    Task<std::optional<qint64>> readInt(QString key);
    Task<> writeInt(QString key, qint64 value);
    /// Empty when the key is absent.
    Task<QStringList> readStringList(QString key);
    Task<> writeStringList(QString key, QStringList values);
    Task<> remove(QString key);
    /// Removes all of them or, when they cannot be written, none: then they keep their values and it fails.
    Task<> removeTogether(QStringList keys);

    /// How often `remove` was called for the key. Lets slow work notice that its value is no longer wanted.
    [[nodiscard]] int removalCount(const QString& key) const;

    Task<> writeDesktopSavedAccountValues(QStringList values);
    /// The saved accounts of every profile in profile order, duplicates included.
    Task<QStringList> readDesktopSavedAccountValues();

    /// Ends when every change made so far is on disk.
    Task<> flush();

private:
    Task<> _write(QString key, Json value);
    Task<> _save();
    Task<> _prepare();
    [[nodiscard]] QString _profileScopedKey(const QString& key) const;

    Location _location;
    Clock& _clock;
    std::shared_ptr<PreferencesFile> _file;
    std::optional<Task<>> _preparation;
    QHash<QString, int> _removalCounts;
};

} // namespace quorvia
