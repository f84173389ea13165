#pragma once

#include "base/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorvia {

struct KivContact {
    QString uid;
    /// The user's remark for the friend, else the friend's own name.
    QString name;
    std::optional<QString> avatar;
    QStringList labelIds;
    Json raw = Json::object();

    [[nodiscard]] static KivContact fromJson(const Json& map);
    [[nodiscard]] Json toStoredJson() const;
};

struct KivFriendLabel {
    QString id;
    QString name;
    /// The server's count, which may exceed the contacts it sent along.
    qint64 count = 0;
    QList<KivContact> contacts;

    [[nodiscard]] static KivFriendLabel fromJson(const Json& map);
};

/// The friends that the user shares a group with.
struct KivGroupFriendLabel {
    /// The group's id as the server gave it.
    QString id;
    QString name;
    QList<KivContact> contacts;

    [[nodiscard]] static KivGroupFriendLabel fromJson(const Json& map);
};

} // namespace quorvia
