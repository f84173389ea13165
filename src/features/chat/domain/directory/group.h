#pragma once

#include "base/json.h"
#include "features/chat/domain/chat_codes.h"
#include "features/chat/domain/conversation/chat.h"
#include "features/chat/domain/directory/group_member.h"

#include <QString>

#include <optional>

namespace quorvia {

/// A group as the directory lists it.
struct KivGroup {
    QString groupid;
    QString name;
    std::optional<QString> avatar;
    QString intro;
    Json raw = Json::object();

    [[nodiscard]] static KivGroup fromJson(const Json& map);
    [[nodiscard]] Json toStoredJson() const;
    [[nodiscard]] KivChat toChat() const;
};

/// A group's settings and its notice. The switches are `GroupSwitch` values.
struct KivGroupInfo {
    QString groupid;
    QString name;
    std::optional<QString> avatar;
    QString intro;
    std::optional<QString> owneruid;
    /// The number of members.
    qint64 joinnum = 0;
    QString notice;
    QString noticetime;
    std::optional<QString> noticeid;
    int noticeTop = 0;
    /// The signed-in user's own role.
    int grouprole = GroupRole::kUnknown;
    /// Members may invite.
    int applyflag = GroupSwitch::kOff;
    /// Joining needs a review.
    int joinmode = GroupSwitch::kOff;
    /// All members are muted.
    int forbiddenflag = GroupSwitch::kOff;
    /// All members are muted daily, between two minutes of the day.
    int forbiddenperiodflag = GroupSwitch::kOff;
    int forbiddenstartminute = 22 * 60;
    int forbiddenendminute = 7 * 60;
    /// Members may add each other as friends.
    int friendflag = GroupSwitch::kOff;
    /// Plain members see the member list.
    int isOpenMemberNum = GroupSwitch::kOff;
    /// The notice scrolls.
    int noticeRoll = 0;
    /// The limits of the send policy.
    int msgFrequency = 0;
    int stickerFrequency = 1000;
    Json raw = Json::object();

    struct Changes {
        std::optional<QString> name;
        std::optional<QString> avatar;
        std::optional<QString> intro;
        std::optional<int> applyflag;
        std::optional<int> joinmode;
        std::optional<int> forbiddenflag;
        std::optional<int> friendflag;
        std::optional<int> isOpenMemberNum;
        std::optional<int> noticeRoll;
        std::optional<int> msgFrequency;
        std::optional<int> stickerFrequency;
    };

    [[nodiscard]] static KivGroupInfo fromJson(const Json& map);
    /// The raw map follows the texts and the frequencies, but not the switches.
    [[nodiscard]] KivGroupInfo copyWith(const Changes& changes) const;
};

/// What loading one group answers.
struct KivGroupProfile {
    KivGroupInfo info;
    /// The signed-in user's own record, when the reply held one.
    std::optional<KivGroupMember> member;
    /// The reply held its group under a "group" key.
    bool hasGroupObject = false;
};

[[nodiscard]] QString groupOwnerUidOf(const Json& map);
/// The number by which others find the group.
[[nodiscard]] QString groupPublicNoOf(const Json& map);
/// Always a map, possibly empty.
[[nodiscard]] Json firstGroupNotice(const Json& map);

} // namespace quorvia
