/*
 * Sends requests about groups, their members, settings, notices and join applications, and reads
 * the replies. Most setting changes are a single `_submit` whose task is returned directly, with
 * values passed on unchecked. The reading methods do more: `groupProfile` fits several reply
 * shapes into one record, and `groupMembers` walks through pages and joins them. `groupIn` decides
 * for both searching and creating whether a reply really holds a group. No state is kept here, so
 * a caller who changes a setting has to fetch the profile again to see the server's view.
 */
#include "features/chat/data/api/group_api.h"

#include "base/ordered.h"
#include "features/chat/data/api/reply_readers.h"
#include "features/chat/data/api/request_fields.h"

namespace quorvia {
namespace {

// The request in `groupMembers` does not send this size, so it has to match the length of the
// server's full page. A shorter page is taken as the last one.
constexpr int kMemberPageSize = 100;
// Stops the loop even if the server keeps answering full pages. With 100 records a page, at most
// 10,000 are read.
constexpr int kMaxMemberPages = 100;
constexpr qsizetype kGroupNumberSize = 8;

// Answers a group only if the value is a map and the record read from it has an id. `searchGroups`
// turns a missing group into an empty list, while `createGroup` treats it as a failure.
std::optional<KivGroup> groupIn(const Json& data) {
    const KivGroup group = KivGroup::fromJson(stringKeyMap(data));
    return data.isObject() && !group.groupid.isEmpty() ? std::optional(group) : std::nullopt;
}

} // namespace

Task<KivGroupProfile> GroupApi::groupProfile(QString groupid, QString ownUid, KivChat chat) {
    // Kept as a value of its own because `group` and `member` below refer into it.
    const Json payload = payloadOf(co_await _get(u"/chat/group.tio_x"_s, {{"groupid", groupid}, {"userflag", 1}}));
    const bool hasGroupObject = payload["group"].isObject();
    // Some replies nest the group's fields under "group", others lay them flat in the payload. The
    // profile records which form was met.
    const Json& group = hasGroupObject ? payload["group"] : payload;
    // If neither spelling holds a map, this refers to something that is not one, which is why
    // `isObject` is asked again before each use.
    const Json& member = payload["groupuser"].isObject() ? payload["groupuser"] : payload["groupUser"];
    const int role = member.isObject() ? groupRoleOf(member, GroupRole::kUnknown) : GroupRole::kUnknown;

    // Works on a changed copy that carries the requested id, whatever id the reply gave.
    Json settings = group.with({{"groupid", groupid}});
    // Brings the owner under the one key "owneruid". The bare "uid" comes last, so it counts only
    // when the four more explicit names give nothing.
    if (const auto owner =
            firstNullableText(group, {"owneruid", "ownerUid", "groupowneruid", "groupOwnerUid", "uid"})) {
        settings.set("owneruid", *owner);
    }
    if (group["name"].isNull()) {
        settings.set("name", chat.name());
    }
    if (group["avatar"].isNull() && chat.avatar()) {
        settings.set("avatar", chat.avatar());
    }

    // The role comes from the member record, not from the group, and is written into both parts of
    // the profile so that they agree. Without a member map it is `kUnknown`.
    KivGroupProfile profile{.info = KivGroupInfo::fromJson(settings.set("grouprole", role)),
                            .hasGroupObject = hasGroupObject};
    if (member.isObject()) {
        // The member part of the reply describes the current user, so `ownUid` is written into it.
        profile.member = KivGroupMember::fromJson(member.with({{"uid", ownUid}, {"grouprole", role}}));
    }
    co_return profile;
}

Task<QList<KivGroupMember>> GroupApi::groupMembers(QString groupid, QString searchKey) {
    // Keyed by uid, so a member who turns up on two pages, for instance because the list shifted
    // between requests, appears once, with the later record.
    OrderedMap<QString, KivGroupMember> byUid;
    for (int page = 1; page <= kMaxMemberPages; ++page) {
        const Json reply =
            co_await _get(u"/chat/groupUserList.tio_x"_s,
                          {{"groupid", groupid}, {"pageNumber", page}, {"searchkey", unlessEmpty(trim(searchKey))}});
        const QList<KivGroupMember> members = recordsFrom(payloadOf(reply), &KivGroupMember::fromJson);
        for (const KivGroupMember& member : members) {
            if (!member.uid.isEmpty()) {
                byUid.set(member.uid, member);
            }
        }
        // Compares the number of records read, including those without a uid. A page of 100 with
        // two such records still leads to the next page, although it adds at most 98 members.
        if (members.size() < kMemberPageSize) {
            break;
        }
    }
    QList<KivGroupMember> members;
    // The reference is not const so that each member can be moved out; the map is not used
    // afterwards.
    for (auto& [uid, member] : byUid) {
        members.append(std::move(member));
    }
    co_return sortGroupMembersByRole(members);
}

// A message without an id cannot be looked up, so a blank one throws before the request.
Task<QList<KivGroupMember>> GroupApi::groupMessageReaders(QString mid) {
    if (isBlank(mid)) {
        throw ApiException(u"消息发送完成后才能查看已读成员"_s);
    }
    const Json reply = co_await _get(u"/chat/groupMsgReaders.tio_x"_s, {{"mid", trim(mid)}});
    co_return identifiedRecords(payloadOf(reply), &KivGroupMember::uid);
}

Task<QList<KivGroup>> GroupApi::searchGroups(QString groupNumber) {
    groupNumber = trim(groupNumber);
    // Checked after trimming, so " 12345678 " passes, while "1234567" and "1234567a" throw.
    if (groupNumber.size() != kGroupNumberSize || !isAsciiDigits(groupNumber)) {
        throw ApiException(u"请输入8位群号"_s);
    }
    const Json reply = co_await _get(u"/group/searchByGroupNo.tio_x"_s, {{"groupNo", groupNumber}});
    const std::optional<KivGroup> group = groupIn(reply["data"]);
    // The number identifies one group, so the list has one entry or none.
    co_return group ? QList<KivGroup>{*group} : QList<KivGroup>();
}

Task<KivGroup> GroupApi::createGroup(QList<KivContact> contacts, QString name) {
    QStringList uids;
    for (const KivContact& contact : contacts) {
        uids.append(contact.uid);
    }
    const Json reply =
        co_await _post(u"/chat/createGroup.tio_x"_s, {{"name", unlessEmpty(trim(name))}, {"uidList", uids.join(u',')}});
    const std::optional<KivGroup> group = groupIn(reply["data"]);
    // Callers can rely on the returned group having an id, because a reply without one ends here.
    if (!group) {
        throw ApiException(u"创建群聊失败"_s);
    }
    co_return *group;
}

Task<> GroupApi::leaveGroup(QString groupid, QString ownUid) {
    return _submit(u"/chat/leaveGroup.tio_x"_s, {{"groupid", groupid}, {"uid", ownUid}});
}

Task<> GroupApi::dissolveGroup(QString groupid, QString ownUid) {
    return _submit(u"/chat/delGroup.tio_x"_s, {{"groupid", groupid}, {"uid", ownUid}});
}

Task<QList<KivContact>> GroupApi::groupInviteCandidates(QString groupid, QString searchKey) {
    const Json reply = co_await _get(u"/chat/applyGroupFdList.tio_x"_s,
                                     {{"groupid", groupid}, {"searchkey", unlessEmpty(trim(searchKey))}});
    co_return identifiedRecords(reply["data"], &KivContact::uid);
}

Task<> GroupApi::inviteGroupMembers(QString groupid, QStringList uids) {
    return _submit(u"/chat/joinGroup.tio_x"_s, {{"groupid", groupid}, {"uids", uids.join(u',')}});
}

Task<> GroupApi::applyToInviteGroupMembers(QString groupid, QStringList uids, QString reason) {
    return _submit(u"/chat/joinGroupApply.tio_x"_s,
                   {{"groupid", groupid}, {"uids", uids.join(u',')}, {"applymsg", trim(reason)}});
}

// Reads one page of up to 100 applications and leaves them as raw maps.
Task<Json::Array> GroupApi::groupJoinApplications(QString groupid) {
    const Json reply =
        co_await _get(u"/group/applyJoinList.tio_x"_s, {{"groupid", groupid}, {"pageNumber", 1}, {"pageSize", 100}});
    Json::Array applications = listFrom(payloadOf(reply));
    // A non-const reference, because each entry is extended in place with what `mediaPayload`
    // reads from its "text".
    for (Json& application : applications) {
        application.merge(mediaPayload({application["text"]}));
    }
    co_return applications;
}

Task<> GroupApi::dealGroupJoinApplication(QString applicationId, bool approve) {
    // The server's codes are 1 for approval and 3 for refusal, so the flag cannot be sent as a
    // plain 1 or 0.
    return _submit(u"/group/dealApplyJoinGroup.tio_x"_s,
                   {{"aid", applicationId}, {"status", approve ? 1 : 3}, {"rejectReason", ""}});
}

Task<Json::Array> GroupApi::batchGroupImportBatches(QString groupid) {
    const Json reply = co_await _get(u"/chat/batchGroupImportBatches.tio_x"_s, {{"groupid", groupid}});
    co_return listFrom(reply["data"]);
}

Task<Json> GroupApi::batchGroupImportPreview(QString batchId, QString groupid) {
    const Json reply =
        co_await _get(u"/chat/batchGroupImportPreview.tio_x"_s, {{"groupid", groupid}, {"batchId", batchId}});
    co_return stringKeyMap(reply["data"]);
}

Task<Json> GroupApi::executeBatchGroupImport(QString batchId, QString groupid, QString requestId) {
    const Json reply = co_await _post(u"/chat/batchGroupImportExecute.tio_x"_s,
                                      {{"groupid", groupid}, {"batchId", batchId}, {"requestId", requestId}});
    co_return stringKeyMap(reply["data"]);
}

Task<> GroupApi::modifyGroupApply(QString groupid, int mode) {
    return _submit(u"/chat/modifyApply.tio_x"_s, {{"groupid", groupid}, {"mode", mode}});
}

Task<> GroupApi::modifyGroupReview(QString groupid, int mode) {
    return _submit(u"/group/modifyReview.tio_x"_s, {{"groupid", groupid}, {"mode", mode}});
}

Task<> GroupApi::modifyGroupFriendFlag(QString groupid, int flag) {
    return _submit(u"/group/modifyFriendFlag.tio_x"_s, {{"groupid", groupid}, {"friendflag", flag}});
}

// The endpoint takes the name of a switch; this method always sets "memberNum".
Task<> GroupApi::modifyGroupSwitch(QString groupid, int value) {
    return _submit(u"/group/modifyGroupSwitch.tio_x"_s,
                   {{"groupid", groupid}, {"type", "memberNum"}, {"isOpen", value}});
}

Task<> GroupApi::modifyGroupNoticeRoll(QString groupid, int value) {
    return _submit(u"/group/modifyNoticeRoll.tio_x"_s, {{"groupid", groupid}, {"noticeRoll", value}});
}

Task<> GroupApi::updateGroupName(QString groupid, QString name) {
    return _submit(u"/group/modifyName.tio_x"_s, {{"groupid", groupid}, {"name", trim(name)}});
}

Task<> GroupApi::updateGroupIntro(QString groupid, QString intro) {
    return _submit(u"/group/modifyIntro.tio_x"_s, {{"groupid", groupid}, {"intro", trim(intro)}});
}

Task<> GroupApi::updateGroupMessageFrequency(QString groupid, int value) {
    return _submit(u"/group/updateMsgFrequency.tio_x"_s, {{"groupid", groupid}, {"msgFrequency", value}});
}

Task<> GroupApi::updateGroupStickerFrequency(QString groupid, int value) {
    return _submit(u"/group/updateStickerFrequency.tio_x"_s, {{"groupid", groupid}, {"stickerFrequency", value}});
}

// The presence of a notice id selects the endpoint: `updateNotice` with one, `modifyNotice`
// without. The text goes out as given, whereas the group's name and intro are trimmed.
Task<> GroupApi::updateGroupNotice(KivGroupInfo group, QString notice) {
    return _submit(
        group.noticeid ? u"/group/updateNotice.tio_x"_s : u"/group/modifyNotice.tio_x"_s,
        {{"groupid", group.groupid}, {"noticeid", group.noticeid}, {"notice", notice}, {"isTop", group.noticeTop}});
}

// Finishes without a request when the group has no notice id or a blank one.
Task<> GroupApi::deleteGroupNotice(KivGroupInfo group) {
    if (const QString noticeid = trim(group.noticeid.value_or(QString())); !noticeid.isEmpty()) {
        co_await _submit(u"/group/delNotice.tio_x"_s, {{"groupid", group.groupid}, {"noticeid", noticeid}});
    }
}

Task<> GroupApi::updateGroupRole(QString groupid, QString uid, int role) {
    return _submit(u"/group/manager.tio_x"_s, {{"groupid", groupid}, {"uid", uid}, {"grouprole", role}});
}

Task<> GroupApi::kickGroupMember(QString groupid, QStringList uids) {
    return _submit(u"/chat/kickGroup.tio_x"_s, {{"groupid", groupid}, {"uids", uids.join(u',')}});
}

// The enumerators' numbers are what the server receives, so they must not be renumbered. Muting
// everyone, for example, sends mode 4 with oper 1, and lifting that sends mode 4 with oper 2.
Task<> GroupApi::setGroupForbidden(QString groupid, GroupMute mute) {
    return _submit(u"/chat/forbidden.tio_x"_s, {{"groupid", groupid},
                                                {"uid", unlessEmpty(mute.uid)},
                                                {"mode", qToUnderlying(mute.mode)},
                                                {"oper", qToUnderlying(mute.operation)},
                                                {"duration", mute.durationSeconds}});
}

} // namespace quorvia
