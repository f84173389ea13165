#pragma once

#include <QFileDevice>
#include <QList>
#include <QString>

#include <utility>

namespace quorvia::testing {

/// For a process that runs as root and has started no thread yet: from now on it, and every thread it starts, is
/// held to the permission bits of files as an unprivileged user is. True when that holds, as it does for a process
/// that never was root.
bool holdToPermissionBits();

/// While it lives, a process that runs as root acts, in all its threads, as an unprivileged user that owns no file,
/// so that only the permission bits for others count. A process that is not root is left as it is.
class ActingAsOther {
public:
    ActingAsOther();
    ActingAsOther(const ActingAsOther&) = delete;
    ActingAsOther& operator=(const ActingAsOther&) = delete;
    ~ActingAsOther();

private:
    bool _switched = false;
};

/// While it lives, the folder and everything below it may be read by every user and written by none, and the folder
/// that holds it may be passed through by every user. Everything gets its permissions back in the end.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString& folder);
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;
    ~ReadOnlyFolder();

private:
    QList<std::pair<QString, QFileDevice::Permissions>> _before;
};

} // namespace quorvia::testing
