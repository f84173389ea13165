/*
 * Reads group members, works out their roles from whatever form a map states them in, and decides
 * what a role may see or do. Role reading centres on `groupRoleOf`, which tries numbers, then
 * flags, then the label; member records, role searches and titles all go through it. The sorting
 * and permission functions then work on the plain role number.
 */
#include "features/chat/domain/directory/group_member.h"

#include "features/chat/domain/json_readers.h"
#include "features/chat/domain/record_support.h"

#include <algorithm>
#include <tuple>
#include <vector>

namespace quorvia {
namespace {

/// The misspellings are the servers' own.
constexpr AliasKeys kLabelKeys = {"label", "lable", "groupLabel", "grouplabel", "groupLable"};

// Expects lower-case text, which `groupRoleOf` provides. The owner is tested first, so a label
// that names both owner and admin gives the owner. The English "member" must be the whole label,
// while the other words may stand anywhere in it.
std::optional<int> roleByLabel(const QString& label) {
    if (label.contains(u"群主") || label.contains(u"owner") || label.contains(u"master")) {
        return GroupRole::kOwner;
    }
    if (label.contains(u"管理员") || label.contains(u"admin") || label.contains(u"manager")) {
        return GroupRole::kManager;
    }
    if (label.contains(u"成员") || label == u"member") {
        return GroupRole::kMember;
    }
    return std::nullopt;
}

// The lower rank is listed first. Unknown roles share rank 2 with plain members.
int listRank(int role) {
    if (role == GroupRole::kOwner) {
        return 0;
    }
    return role == GroupRole::kManager ? 1 : 2;
}

} // namespace

KivGroupMember KivGroupMember::fromJson(const Json& map) {
    // Read once for both `muted` and `forbiddenFlag`, so the two agree in a fresh record.
    const int forbiddenFlag = clampToInt(intValue(map["forbiddenflag"], GroupSwitch::kOff));
    return {
        .uid = memberUid(map),
        .name = firstText(
            map, {"nick", "srcnick", "srcNick", "n", "groupnick", "groupNick", "remarkname", "remarkName", "loginname"},
            u"群成员"_s),
        .avatar = firstNullableText(
            map, {"avatar", "a", "groupavator", "groupavatar", "groupAvatar", "useravatar", "userAvatar"}),
        .role = groupRoleOf(map),
        .muted = forbiddenFlag != GroupSwitch::kOff,
        .forbiddenFlag = forbiddenFlag,
        .muteDuration = intValue(map["forbiddenduration"]),
        .raw = stringKeyMap(map),
    };
}

// `muted` and `forbiddenFlag` change independently here, so a caller who mutes or unmutes must
// give both. Only the flag reaches the raw map, and `fromJson` derives `muted` from it.
KivGroupMember KivGroupMember::copyWith(const Changes& changes) const {
    KivGroupMember next = *this;
    replaceIfGiven(next.role, changes.role);
    replaceIfGiven(next.muted, changes.muted);
    replaceIfGiven(next.forbiddenFlag, changes.forbiddenFlag);
    replaceIfGiven(next.muteDuration, changes.muteDuration);
    // `grouprole` is the first key that `groupRoleOf` tries, so a positive new role wins over
    // other spellings left in the raw map.
    next.raw = raw.with(
        {{"grouprole", next.role}, {"forbiddenflag", next.forbiddenFlag}, {"forbiddenduration", next.muteDuration}});
    return next;
}

int groupRoleOf(const Json& map, int fallback) {
    const qint64 stated = firstInt(map, {"grouprole", "groupRole", "bizrole", "bizRole", "groupuserrole",
                                         "groupUserRole", "memberrole", "memberRole", "role"});
    // Zero and negative numbers count as not stated: a `grouprole` of 0 with a true `isowner`
    // gives the owner. A positive number ends the search, even if it matches no known role.
    if (stated > 0) {
        return clampToInt(stated);
    }
    if (firstBool(map, {"isowner", "isOwner", "ownerflag", "ownerFlag", "masterflag", "masterFlag"})) {
        return GroupRole::kOwner;
    }
    if (firstBool(map, {"ismanager", "isManager", "managerflag", "managerFlag", "adminflag", "adminFlag"})) {
        return GroupRole::kManager;
    }
    return roleByLabel(firstText(map, kLabelKeys).toLower()).value_or(fallback);
}

int firstGroupRole(std::initializer_list<Json> candidates, int fallback) {
    for (const Json& candidate : candidates) {
        // A map is read with unknown as its fallback. With the usual member fallback, the first
        // map without a role would end the search and hide a later candidate that states one.
        const int role =
            candidate.isObject() ? groupRoleOf(candidate, GroupRole::kUnknown) : clampToInt(intValue(candidate));
        if (role == GroupRole::kMember || isGroupOwnerOrManager(role)) {
            return role;
        }
    }
    return fallback;
}

QString groupRoleLabelOf(const Json& map) {
    // A title in the map is shown as it is, even if the role says otherwise.
    if (const std::optional<QString> title = firstNullableText(map, kLabelKeys)) {
        return *title;
    }
    switch (groupRoleOf(map)) {
    case GroupRole::kOwner:
        return u"群主"_s;
    case GroupRole::kManager:
        return u"管理员"_s;
    default:
        return {};
    }
}

QList<KivGroupMember> sortGroupMembersByRole(const QList<KivGroupMember>& members) {
    // Each name is lower-cased once, and the position keeps equals in their order.
    std::vector<std::tuple<int, QString, qsizetype>> order;
    order.reserve(members.size());
    for (const KivGroupMember& member : members) {
        // The size before the insertion is the member's index in the input.
        order.emplace_back(listRank(member.role), member.name.toLower(), std::ssize(order));
    }
    // Tuples compare by rank, then name, then position, so no two are equal and the unstable
    // `std::sort` still gives one fixed order. A member "b", an owner "A" and a manager "a" become
    // (2, b, 0), (0, a, 1) and (1, a, 2), and so come out as A, a, b. Names compare by code unit,
    // not by the rules of a language.
    std::sort(order.begin(), order.end());

    QList<KivGroupMember> sorted;
    sorted.reserve(members.size());
    for (const auto& [rank, name, position] : order) {
        sorted.append(members[position]);
    }
    return sorted;
}

bool isGroupOwnerOrManager(int role) {
    return role == GroupRole::kOwner || role == GroupRole::kManager;
}

// The target must be a plain member, so even the owner gets false for a manager's message, and an
// unknown role on either side is refused.
bool canModerateGroupMemberMessage(int actorRole, int targetRole) {
    return isGroupOwnerOrManager(actorRole) && targetRole == GroupRole::kMember;
}

// An unknown role is refused even while the switch is on.
bool canViewGroupMembers(int switchValue, int role) {
    return isGroupOwnerOrManager(role) || (role == GroupRole::kMember && switchValue == GroupSwitch::kOn);
}

} // namespace quorvia
