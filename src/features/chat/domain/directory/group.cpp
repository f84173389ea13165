/*
 * Reads groups in two forms, the short directory entry and the full settings with the notice, from
 * maps with varying keys. Both keep the whole map in `raw`, which the storing and copying methods
 * write over, so that keys without a field are carried along. `toChat` leads from a directory
 * entry to a conversation by building a map and handing it to `KivChat::fromJson`.
 */
#include "features/chat/domain/directory/group.h"

#include "features/chat/domain/json_readers.h"
#include "features/chat/domain/record_support.h"

namespace quorvia {
namespace {

QString unnamedGroup(const QString& groupid) {
    return nameFromId(u"群 "_s, groupid, u"未命名群聊"_s);
}

/// Leaves each setting that the map does not state at its default.
void readSettings(const Json& map, KivGroupInfo& info) {
    // The setting's present value is the fallback, so `info` must arrive with its defaults:
    // without a start minute it stays at 22 * 60 = 1320.
    const auto read = [](int& setting, const Json& value) { setting = clampToInt(intValue(value, setting)); };
    read(info.applyflag, map["applyflag"]);
    read(info.joinmode, map["joinmode"]);
    read(info.forbiddenflag, map["forbiddenflag"]);
    read(info.forbiddenperiodflag, firstText(map, {"forbiddenperiodflag", "forbiddenPeriodFlag"}));
    read(info.forbiddenstartminute, firstText(map, {"forbiddenstartminute", "forbiddenStartMinute"}));
    read(info.forbiddenendminute, firstText(map, {"forbiddenendminute", "forbiddenEndMinute"}));
    read(info.friendflag, map["friendflag"]);
    read(info.isOpenMemberNum, map["isOpenMemberNum"]);
    read(info.noticeRoll, map["noticeRoll"]);
    read(info.msgFrequency, firstText(map, {"msgfrequency", "msgFrequency"}));
    read(info.stickerFrequency, firstText(map, {"stickerfrequency", "stickerFrequency"}));
}

} // namespace

KivGroup KivGroup::fromJson(const Json& map) {
    const QString groupid = groupIdOf(map);
    return {
        .groupid = groupid,
        .name = firstText(map, {"name", "groupname", "groupName", "chatname", "chatName"}, unnamedGroup(groupid)),
        .avatar = firstNullableText(map, kChatAvatarKeys),
        .intro = firstText(map, {"intro", "description"}),
        .raw = stringKeyMap(map),
    };
}

Json KivGroup::toStoredJson() const {
    Json stored = raw.with({{"groupid", groupid}, {"name", name}});
    setIfGiven(stored, "avatar", avatar);
    // An empty intro writes nothing, so one already in the raw map stays there.
    setIfGiven(stored, "intro", unlessEmpty(intro));
    return stored;
}

KivChat KivGroup::toChat() const {
    // The id, the mode and the link are written over the raw map, so the chat is read as this
    // group even where the raw map lacks them or says otherwise. The rest of the raw map, such as
    // its times, passes into the chat.
    Json map = raw.with({{"groupid", groupid},
                         {"bizid", groupid},
                         {"chatmode", ChatMode::kGroup},
                         {"chatlinkid", groupLinkId(groupid)},
                         {"name", name}});
    setIfGiven(map, "avatar", avatar);
    return KivChat::fromJson(map);
}

KivGroupInfo KivGroupInfo::fromJson(const Json& map) {
    const QString groupid = groupIdOf(map);
    // The list entry goes before the flat `notice` and `noticetime` keys. The notice's id and its
    // top flag come from the entry alone.
    const Json notice = firstGroupNotice(map);
    // The role falls back on unknown, not on `groupRoleOf`'s usual member: a map that states no
    // role must not pass for proof of membership, which `canViewGroupMembers` would accept.
    KivGroupInfo info{
        .groupid = groupid,
        .name = firstText(map, {"name", "groupname", "groupName"}, unnamedGroup(groupid)),
        .avatar = firstNullableText(map, {"avatar", "groupavator", "groupAvatar"}),
        .intro = firstText(map, {"intro", "description"}),
        .owneruid = unlessEmpty(groupOwnerUidOf(map)),
        .joinnum = intValue(map["joinnum"]),
        .notice = firstText({notice["content"], map["notice"]}),
        .noticetime = firstText({notice["updatetime"], notice["createtime"], map["noticetime"]}),
        .noticeid = nullableText(notice["id"]),
        .noticeTop = clampToInt(intValue(notice["istop"])),
        .grouprole = groupRoleOf(map, GroupRole::kUnknown),
        .raw = stringKeyMap(map),
    };
    // Has to follow the initializer, which leaves the settings at the defaults declared in the
    // struct.
    readSettings(map, info);
    return info;
}

// An absent change means "keep", so this cannot take an avatar back to none. Since the raw map
// does not follow the switches, reading it again with `fromJson` would bring back their old
// values.
KivGroupInfo KivGroupInfo::copyWith(const Changes& changes) const {
    KivGroupInfo next = *this;
    replaceIfGiven(next.name, changes.name);
    replaceIfGiven(next.avatar, changes.avatar);
    replaceIfGiven(next.intro, changes.intro);
    replaceIfGiven(next.applyflag, changes.applyflag);
    replaceIfGiven(next.joinmode, changes.joinmode);
    replaceIfGiven(next.forbiddenflag, changes.forbiddenflag);
    replaceIfGiven(next.friendflag, changes.friendflag);
    replaceIfGiven(next.isOpenMemberNum, changes.isOpenMemberNum);
    replaceIfGiven(next.noticeRoll, changes.noticeRoll);
    replaceIfGiven(next.msgFrequency, changes.msgFrequency);
    replaceIfGiven(next.stickerFrequency, changes.stickerFrequency);
    setIfGiven(next.raw, "avatar", changes.avatar);
    setIfGiven(next.raw, "name", changes.name);
    setIfGiven(next.raw, "intro", changes.intro);
    // Written even when unchanged. These lower-case keys are the ones `readSettings` tries first,
    // so the new values win over older ones under `msgFrequency` or `stickerFrequency`.
    next.raw.set("msgfrequency", next.msgFrequency).set("stickerfrequency", next.stickerFrequency);
    return next;
}

// The order matters: keys that name an owner come first, then the creator, then bare user ids,
// which may stand for the owner only where nothing clearer is stated.
QString groupOwnerUidOf(const Json& map) {
    return firstText(map,
                     {"owneruid", "ownerUid", "owner_uid", "groupowneruid", "groupOwnerUid", "masteruid", "masterUid",
                      "creatoruid", "creatorUid", "createuid", "createUid", "userId", "userid", "uid", "owner"});
}

QString groupPublicNoOf(const Json& map) {
    return firstText(map, {"groupNo", "groupno", "group_no"});
}

Json firstGroupNotice(const Json& map) {
    // Only the first notice is used. An empty list gives an empty object, so callers can look up
    // keys without a check.
    const Json::Array& notices = map["groupNotices"].items();
    return notices.empty() ? Json::object() : stringKeyMap(notices.front());
}

} // namespace quorvia
