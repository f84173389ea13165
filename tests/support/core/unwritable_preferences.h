#pragma once

#include <QByteArray>
#include <QString>

namespace quorvia::testing {

/// While it lives, the preferences of the process's store, `SessionStore::current()`, cannot be written, as on a full
/// disk: a folder stands in place of their file. It first waits for the writes under way, since one that ended after
/// the file was gone would put it back. The end takes the folder away and puts back what the file held:
///
///     std::optional<UnwritablePreferences> full(std::in_place);
///     ...
///     full.reset();
///
/// The store's changes of the meantime reach the disk with its next write.
class UnwritablePreferences {
public:
    UnwritablePreferences();
    UnwritablePreferences(const UnwritablePreferences&) = delete;
    UnwritablePreferences& operator=(const UnwritablePreferences&) = delete;
    ~UnwritablePreferences();

    [[nodiscard]] const QString& path() const { return _path; }

private:
    QString _path;
    QByteArray _content;
};

} // namespace quorvia::testing
