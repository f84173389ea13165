#pragma once

#include "standin/collaboration/office.h"

#include <QJsonObject>

namespace standin::collaboration {

/// What a schedule and a meeting have in common.
struct Appointment {
    Id id = 0;
    Id owner = 0;
    Id linkedTask = 0;
    QString title;
    QString description;
    QDateTime startAt;
    QDateTime endAt;
    int reminderMinutes = 0;
    QList<Id> participants;
    bool cancelled = false;

    /// Without an id. The caller is its owner, and its participants must be among the allowed.
    [[nodiscard]] static Appointment read(const Call& call, const QList<Id>& allowed);

    [[nodiscard]] bool involves(Id uid) const { return owner == uid || participants.contains(uid); }
    /// The common columns, added to those given.
    [[nodiscard]] QJsonObject row(QJsonObject columns) const;
};

} // namespace standin::collaboration
