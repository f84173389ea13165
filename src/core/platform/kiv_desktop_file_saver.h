#pragma once

#include "base/task.h"

#include <QString>

namespace quorvia {

/// Copies a file under a safe name that is not yet taken, or to a path that the user chose. A failure leaves nothing
/// behind and replaces nothing.
class KivDesktopFileSaver {
public:
    KivDesktopFileSaver() = delete;

    /// Answers the path of the new file on the user's desktop.
    static Task<QString> downloadToDesktop(QString fileName, QString sourcePath);

    /// Answers the path of the new file. A blank `fileName` stands for the source's own name.
    static Task<QString> saveToDirectory(QString directory, QString fileName, QString sourcePath);

    /// Writes a copy at `target`, which the user chose and which may hold a file already: that is replaced only once
    /// the copy is whole. Answers false, and changes nothing, when the two paths name one file.
    static Task<bool> saveCopyAs(QString sourcePath, QString target);

    /// Whether `target` names the same file as `source`, however either is written.
    [[nodiscard]] static bool isSameFile(const QString& source, const QString& target);

    /// A name that Windows accepts and that cannot leave its folder, made from one that a peer may have chosen.
    [[nodiscard]] static QString safeFilename(const QString& name);
};

} // namespace quorvia
