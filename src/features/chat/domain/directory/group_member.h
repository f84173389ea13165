#pragma once

#include "base/json.h"
#include "features/chat/domain/chat_codes.h"

#include <QList>
#include <QString>

#include <initializer_list>
#include <optional>

namespace quorvia {

struct KivGroupMember {
    QString uid;
    QString name;
    std::optional<QString> avatar;
    int role = GroupRole::kMember;
    bool muted = false;
    /// Every value but `GroupSwitch::kOff` reads as muted.
    int forbiddenFlag = GroupSwitch::kOff;
    qint64 muteDuration = 0;
    Json raw = Json::object();

    struct Changes {
        std::optional<int> role;
        std::optional<bool> muted;
        std::optional<int> forbiddenFlag;
        std::optional<qint64> muteDuration;
    };

    [[nodiscard]] static KivGroupMember fromJson(const Json& map);
    [[nodiscard]] KivGroupMember copyWith(const Changes& changes) const;
};

/// The role that a map states by number, by flag or by label.
[[nodiscard]] int groupRoleOf(const Json& map, int fallback = GroupRole::kMember);
/// The first known role among maps and numbers.
[[nodiscard]] int firstGroupRole(std::initializer_list<Json> candidates, int fallback = GroupRole::kMember);
/// The map's own title, else "群主" or "管理员"; empty for a plain member.
[[nodiscard]] QString groupRoleLabelOf(const Json& map);

/// The owner, the managers, then the rest, each by name whatever its case.
[[nodiscard]] QList<KivGroupMember> sortGroupMembersByRole(const QList<KivGroupMember>& members);

[[nodiscard]] bool isGroupOwnerOrManager(int role);
[[nodiscard]] bool canModerateGroupMemberMessage(int actorRole, int targetRole);
/// Owners and managers always may; plain members only while the switch is on.
[[nodiscard]] bool canViewGroupMembers(int switchValue, int role);

} // namespace quorvia
