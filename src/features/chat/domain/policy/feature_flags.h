#pragma once

#include "base/json.h"

namespace quorvia {

/// What the enterprise lets its users do. The default value, with everything off, holds until a load succeeds.
struct FeatureFlags {
    /// Values of `searchType`; any other searches by nickname.
    static constexpr int kSearchOff = 0;
    static constexpr int kSearchByNickname = 1;
    static constexpr int kSearchByUid = 2;
    static constexpr int kSearchByPhone = 3;

    bool isAllowAddFriend = false;
    /// Messages may be recalled.
    bool isOpenBackMsg = false;
    /// A recall leaves a visible notice.
    bool isOpenBackMsgNotify = false;
    /// How long after sending a message may be recalled; 0 when no limit is given.
    int recallLimitMinutes = 0;
    bool isOpenCard = false;
    bool groupShowRole = false;
    bool isOpenAddressShow = false;
    bool isOpenCertification = false;
    /// Cancelling the account is offered.
    bool isOpenAccountLogout = false;
    bool isShowOnlineStatus = false;
    /// The real-time media service, which calls need, is enabled.
    bool isOpenAgora = false;
    bool isOpenVoice = false;
    bool isOpenVideo = false;
    bool isOpenMeeting = false;
    bool isOpenEnterpriseTask = false;
    bool isOpenEnterpriseSchedule = false;
    bool isOpenEnterpriseApproval = false;
    /// Read receipts.
    bool isReadOpen = false;
    bool isOpenGroupReviewNotify = false;
    bool isOpenGroupApplyNotify = false;
    bool isOpenGroupForbiddenNotify = false;
    bool isOpenGroupUpdateManagerNotify = false;
    bool isOpenUpdateGroupNameNotify = false;
    bool isOpenUpdateGroupNoticeNotify = false;
    bool isOpenKickNotice = false;
    bool isOpenGroupExit = false;
    bool isOpenCreateGroup = false;
    bool isOpenInviteShow = false;
    /// How friends may be searched.
    int searchType = kSearchOff;

    /// Reads a whole client-configuration reply, whose data is a list of entries, a map, or the JSON text of either.
    [[nodiscard]] static FeatureFlags fromResponse(const Json& reply);

    friend bool operator==(const FeatureFlags&, const FeatureFlags&) = default;
};

} // namespace quorvia
