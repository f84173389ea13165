#pragma once

#include "features/chat/domain/chat_models.h"

#include <QDate>
#include <QList>

namespace quorvia {

/// Which conversations the list shows.
struct SessionFilter {
    enum class Kind { peers, groups, label };

    Kind kind = Kind::peers;
    QString labelId;

    /// A label that is not among `labels` lets nothing pass.
    [[nodiscard]] QList<KivChat> apply(const QList<KivChat>& chats, const QList<KivFriendLabel>& labels) const;

    friend bool operator==(const SessionFilter&, const SessionFilter&) = default;
};

/// The conversations of one kind, and their unread messages, muted ones included.
struct SessionCount {
    qsizetype conversations = 0;
    qint64 unread = 0;

    [[nodiscard]] static SessionCount of(const QList<KivChat>& chats, bool groups);
};

[[nodiscard]] bool mentionsCurrentUser(const KivChat& chat, const QString& userName, const QString& userId);

/// "6月17日 10:30", with the year in front when it is not that of `today`. An unreadable time is shown as it is.
[[nodiscard]] QString sessionTimeText(const QString& time, QDate today);

/// The second line of a conversation's row.
[[nodiscard]] QString sessionPreviewText(const KivChat& chat);

} // namespace quorvia
