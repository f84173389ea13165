#pragma once

#include "features/chat/data/api/api_module.h"
#include "features/chat/domain/chat_models.h"

namespace quorvia {

/// A change to who may speak in a group.
struct GroupMute {
    enum class Mode { timed = 1, permanent = 3, everyone = 4 };
    enum class Operation { mute = 1, unmute = 2 };

    Mode mode = Mode::timed;
    Operation operation = Operation::mute;
    /// Empty for the whole group.
    QString uid;
    std::optional<qint64> durationSeconds;
};

/// Groups, their members and their settings. Switches are `GroupSwitch` values and roles `GroupRole` values.
class GroupApi : public ApiModule {
public:
    using ApiModule::ApiModule;

    /// The conversation supplies the name and the avatar where the reply has none.
    Task<KivGroupProfile> groupProfile(QString groupid, QString ownUid, KivChat chat);
    /// Every page, sorted by role.
    Task<QList<KivGroupMember>> groupMembers(QString groupid, QString searchKey = {});
    Task<QList<KivGroupMember>> groupMessageReaders(QString mid);
    Task<QList<KivGroup>> searchGroups(QString groupNumber);

    Task<KivGroup> createGroup(QList<KivContact> contacts, QString name);
    Task<> leaveGroup(QString groupid, QString ownUid);
    Task<> dissolveGroup(QString groupid, QString ownUid);

    Task<QList<KivContact>> groupInviteCandidates(QString groupid, QString searchKey);
    Task<> inviteGroupMembers(QString groupid, QStringList uids);
    Task<> applyToInviteGroupMembers(QString groupid, QStringList uids, QString reason);
    Task<Json::Array> groupJoinApplications(QString groupid);
    Task<> dealGroupJoinApplication(QString applicationId, bool approve);

    Task<Json::Array> batchGroupImportBatches(QString groupid);
    Task<Json> batchGroupImportPreview(QString batchId, QString groupid);
    Task<Json> executeBatchGroupImport(QString batchId, QString groupid, QString requestId);

    Task<> modifyGroupApply(QString groupid, int mode);
    Task<> modifyGroupReview(QString groupid, int mode);
    Task<> modifyGroupFriendFlag(QString groupid, int flag);
    /// Whether plain members see the member list.
    Task<> modifyGroupSwitch(QString groupid, int value);
    /// This one switch is 1 or 0.
    Task<> modifyGroupNoticeRoll(QString groupid, int value);
    Task<> updateGroupName(QString groupid, QString name);
    Task<> updateGroupIntro(QString groupid, QString intro);
    Task<> updateGroupMessageFrequency(QString groupid, int value);
    Task<> updateGroupStickerFrequency(QString groupid, int value);
    Task<> updateGroupNotice(KivGroupInfo group, QString notice);
    Task<> deleteGroupNotice(KivGroupInfo group);

    Task<> updateGroupRole(QString groupid, QString uid, int role);
    Task<> kickGroupMember(QString groupid, QStringList uids);
    Task<> setGroupForbidden(QString groupid, GroupMute mute);
};

} // namespace quorvia
