#pragma once

#include "base/task.h"
#include "features/collaboration/domain/collaboration_models.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace quorvia {

class ChatController;

/// One row of the people picker.
struct PersonChoice {
    QString uid;
    QString title;
    QString subtitle;
    /// Ticked, and cannot be changed, as the user is in a schedule or meeting of their own.
    bool fixed = false;
};

/// Titled with the display name, and "账号 " with the uid below it.
[[nodiscard]] QList<PersonChoice> personChoicesOf(const QList<CollaborationMember>& members);

struct PeoplePickerOptions {
    QString title;
    QList<PersonChoice> people;
    /// In the order in which they were chosen. A uid that is not among the people stays chosen.
    QStringList chosen;
    QString confirm = QStringLiteral("确定");
};

/// A dialog of check rows over a copy of the chosen uids: ticking adds a uid at the end, unticking removes it.
/// Answers the copy, with the fixed rows' uids in it, or none when cancelled. Ends with `context`.
Task<std::optional<QStringList>> pickPeople(QWidget* context, PeoplePickerOptions options);

/// The controller's friends as choices, titled with their names. Waits for the home directory first, without
/// asking for it again when it is loaded. Ends with `context`.
Task<QList<PersonChoice>> directoryPeople(QWidget* context, ChatController* controller);

} // namespace quorvia
