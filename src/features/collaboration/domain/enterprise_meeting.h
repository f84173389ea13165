#pragma once

#include "base/json.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace quorvia {

enum class MeetingStatus : qint64 { planned = 0, inProgress = 1, ended = 2, cancelled = 3 };
enum class MeetingListMode : qint64 { organized = 0, invited = 1 };

struct EnterpriseMeeting {
    qint64 id = 0;
    QString meetingNumber; ///< The room's six digits.
    QString title;
    QString description;
    QString organizerUid;
    QString organizerNick;
    QDateTime startAt;
    QDateTime endAt;
    QString minutesContent;
    MeetingStatus status = MeetingStatus::planned;
    std::optional<qint64> linkedTaskId;

    [[nodiscard]] static EnterpriseMeeting fromJson(const Json& row);

    friend bool operator==(const EnterpriseMeeting&, const EnterpriseMeeting&) = default;

    /// Both go by the present time as well as by the status.
    [[nodiscard]] bool ended() const;
    [[nodiscard]] QString statusLabel() const;
};

} // namespace quorvia
