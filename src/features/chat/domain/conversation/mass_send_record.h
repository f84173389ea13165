#pragma once

#include "base/json.h"
#include "features/chat/domain/chat_codes.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace quorvia {

/// One entry of the user's broadcast history.
struct KivMassSendRecord {
    QString id;
    int contentType = ContentType::kText;
    QString createTime;
    QString text;
    /// A payload, its JSON text, a bare address or null.
    Json file;
    /// The targets as the server joined them; the lists below take them apart.
    QString uids;
    QString groupIds;
    QString nicks;
    QString groupNames;
    qint64 count = 0;
    Json raw = Json::object();

    [[nodiscard]] static KivMassSendRecord fromJson(const Json& map);

    /// The targets' names, groups first, else their number.
    [[nodiscard]] QString targetSummary() const;
    [[nodiscard]] QStringList friendIdList() const;
    [[nodiscard]] QStringList groupIdList() const;
    [[nodiscard]] QStringList friendNameList() const;
    [[nodiscard]] QStringList groupNameList() const;

    [[nodiscard]] std::optional<QString> imagePath() const;
    [[nodiscard]] std::optional<QString> audioPath() const;
    [[nodiscard]] qint64 audioDurationSeconds() const;
};

} // namespace quorvia
