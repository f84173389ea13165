#pragma once

#include "features/chat/data/api/api_module.h"
#include "features/chat/domain/chat_models.h"

namespace quorvia {

/// A received friend request.
struct KivFriendApply {
    QString id;
    QString name;
    std::optional<QString> avatar;
    QString greeting;
    int status = 0;

    [[nodiscard]] static KivFriendApply fromJson(const Json& map);
};

struct FriendRequest {
    /// A blank one is replaced by the usual greeting.
    QString greeting;
    QString remark;
    /// Set for a request made from inside a group.
    QString groupid;
};

/// Friends, their requests and labels, and other users. Where a form repeats a value, servers differ in the name
/// they read.
class FriendApi : public ApiModule {
public:
    using ApiModule::ApiModule;

    Task<QList<KivFriendApply>> friendApplications();
    Task<qint64> friendApplyCount();
    Task<> applyFriend(KivContact contact, FriendRequest request);
    Task<> acceptFriendApply(QString requestId, QString remark);
    Task<> ignoreFriendApply(QString requestId);
    Task<> deleteFriend(QString uid);
    Task<> updateFriendRemark(QString uid, QString remark);
    Task<bool> isFriend(QString uid);

    Task<Json> userProfile(QString uid);
    Task<Json> friendOnlineStatus(QString uid);
    Task<QString> peerChatNotice(QString peerUid);
    /// Whether the user hides being online from this friend.
    Task<bool> onlineInvisibleInfo(QString friendUid);
    Task<> setOnlineInvisible(QString friendUid, bool hide);
    /// `searchType` is that of `FeatureFlags`.
    Task<QList<KivContact>> searchUsers(QString keyword, int searchType);

    Task<QList<KivFriendLabel>> friendLabels();
    /// Answers the new label's id, which is empty when the server named none.
    Task<QString> createFriendLabel(QString name);
    Task<> deleteFriendLabel(QString labelIds);
    Task<> addLabelForFriend(QString uid, QString labelId);
    Task<> removeLabelForFriend(QString uid, QString labelId);
    Task<QList<KivContact>> labelFriends(QString labelId, QString searchKey);
    Task<QList<KivGroupFriendLabel>> groupFriendLabels();
    Task<QList<KivContact>> groupFriendLabelMembers(QStringList groupIds);
};

} // namespace quorvia
