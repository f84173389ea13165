/*
 * Checks how loosely shaped server maps become chats, contacts, labels, groups and members, and
 * what a later stage can rely on. Typical cases give the same fact under several keys and expect
 * one to win, or leave it out and expect a default. Several records are also stored and read
 * again, or copied and read again, because the typed fields and the raw map must still agree after
 * that.
 */
#include "features/chat/domain/chat_models.h"
#include "support/printers.h"

#include <gtest/gtest.h>

namespace quorvia::testing {
namespace {

KivChat chat(const char* literal) {
    return KivChat::fromJson(json(literal));
}

// Reads each map twice, once directly and once through toStoredJson, so a key that is derived on
// the first read must not change the answer on the second.
TEST(Chat, FindsItsIdsAndNameAndKeepsThemWhenStored) {
    // groupid -31 beats chatlinkid 99 for the id, and a negative id such as -42 is enough to make
    // a group. In a peer chat bizid 5 names the other person, not uid 1. A chatlinkid of "0" stays
    // the id, yet chatlinkidOf passes over it and takes cid 7. A remark name goes before a nick.
    const struct {
        const char* map;
        QString id;
        QString name;
        QString wireLinkId;
        bool isGroup;
    } cases[] = {
        {R"({"groupid": -31, "chatlinkid": 99})", "-31", "群 31", "-31", true},
        {R"({"id": "-42", "chatName": "研发"})", "-42", "研发", "-42", true},
        {R"({"touid": 5})", "5", "UID 5", "5", false},
        {R"({"id": 12, "chatmode": 1, "bizid": 5, "uid": 1})", "12", "UID 5", "12", false},
        {R"({"chatlinkid": "0", "cid": 7, "nick": "李四", "remarkname": "老李"})", "0", "老李", "7", false},
    };
    for (const auto& [map, id, name, wireLinkId, isGroup] : cases) {
        for (const KivChat& read : {chat(map), KivChat::fromJson(chat(map).toStoredJson())}) {
            EXPECT_EQ(std::tuple(read.id(), read.name(), chatlinkidOf(read), read.isGroup()),
                      std::tie(id, name, wireLinkId, isGroup))
                << map;
        }
    }
    // The server's own chatlinkid stays readable even where groupid has decided the id.
    EXPECT_EQ(chat(R"({"groupid": -31, "chatlinkid": 99})").serverChatlinkid(), "99");
    EXPECT_EQ(chat(R"({"chatmode": 2})").name(), "未命名会话");
}

// The same msgtype 13 and text are given to a group and to a peer: the group shows an empty last
// message, the peer shows x.
TEST(Chat, OnlyAGroupHidesASystemPayloadOrIsSuspended) {
    const KivChat group = chat(R"({"groupid": 1, "msgtype": 13, "msgresume": "x", "groupStatus": "2"})");
    EXPECT_EQ(group.lastMessage(), "");
    EXPECT_TRUE(groupIsSuspended(group));
    const KivChat peer = chat(R"({"touid": 1, "msgtype": 13, "msgresume": "x", "status": 2})");
    EXPECT_EQ(peer.lastMessage(), "x");
    EXPECT_FALSE(groupIsSuspended(peer));
}

TEST(Chat, ACopyWorksOutItsFlagsAndRankAnew) {
    const KivChat before =
        chat(R"({"id": 3, "lastmsgid": 40, "msgresume": "x", "notreadcount": 4, "topflag": true, "msgFreeFlag": "1"})");
    // topflag true doesn't pin, while the text "1" below does. With no time in the map, the rank
    // falls back to lastmsgid, 40.
    EXPECT_EQ(std::tuple(chatIsPinned(before), chatIsMuted(before), before.sortRank()), std::tuple(false, true, 40));

    // The raw updates carry new flags, while time and unread are passed as typed changes. Now that
    // there is a time, 1700000000 seconds ranks as 1700000000000 milliseconds and lastmsgid no
    // longer counts.
    const KivChat after =
        before.copyWith({.rawUpdates = json(R"({"topflag": "1", "msgfreeflag": 2, "msgresume": "y"})"),
                         .time = "1700000000",
                         .unread = 0});
    EXPECT_EQ(std::tuple(chatIsPinned(after), chatIsMuted(after), after.sortRank()),
              std::tuple(true, false, 1'700'000'000'000));
    // The last message is still x: msgresume y came in through the raw updates, and the typed
    // value, which wasn't changed, is written over it.
    const KivChat reread = KivChat::fromJson(after.raw());
    EXPECT_EQ(std::tuple(reread.lastMessage(), reread.time(), reread.unread()), std::tuple("x", "1700000000", 0));
    // The copy has unread 0, but the map of the chat it was made from must still say 4.
    EXPECT_EQ(before.raw()["notreadcount"], 4);
    // Both times are compared in milliseconds, and chatuptime is later by one.
    EXPECT_EQ(chat(R"({"time": 1700000000, "chatuptime": 1700000000001})").sortRank(), 1'700'000'000'001);
}

TEST(Directory, ContactsAndLabelsFallBackToUsableNames) {
    // The original keys stay beside the derived ones. Blank entries are dropped from the label
    // list, so ",3, ,4" becomes "3,4".
    EXPECT_EQ(KivContact::fromJson(json(R"({"fuid": 3, "labelIds": ",3, ,4"})")).toStoredJson(),
              json(R"({"fuid": 3, "labelIds": ",3, ,4", "uid": "3", "nick": "好友", "labelids": "3,4"})"));

    // One map serves both label types: the friend label reads friendList, the group label fdList.
    // The entry without a uid is dropped, so the count is 1 and not 2.
    const Json both = json(R"({"id": -8, "friendList": [{"uid": 1}, {"nick": "no uid"}], "fdList": [{"uid": 2}]})");
    const KivFriendLabel label = KivFriendLabel::fromJson(both);
    EXPECT_EQ(std::tie(label.name, label.count, label.contacts.at(0).uid), std::tuple("标签 -8", 1, "1"));
    const KivGroupFriendLabel shared = KivGroupFriendLabel::fromJson(both);
    EXPECT_EQ(std::tie(shared.name, shared.contacts.at(0).uid), std::tuple("群 -8", "2"));

    // A null friendList lets fdList step in. A given num is believed over the list, hence a count
    // of 9 with one contact.
    const KivFriendLabel bare =
        KivFriendLabel::fromJson(json(R"({"friendList": null, "fdList": [{"uid": 2}], "num": 9})"));
    EXPECT_EQ(std::tuple(bare.name, bare.count, bare.contacts.size()), std::tuple("未命名标签", 9, 1));
    EXPECT_EQ(KivGroupFriendLabel::fromJson(json("{}")).name, "群内好友");
}

TEST(Directory, AGroupBecomesItsConversation) {
    const KivGroup group = KivGroup::fromJson(json(R"({"id": -8, "chatAvatar": "/g", "description": "简介"})"));
    // Storing and rereading before toChat shows that the stored form is enough to open the
    // conversation. Id -8 becomes link id -8 but group id 8.
    const KivChat opened = KivGroup::fromJson(group.toStoredJson()).toChat();
    EXPECT_EQ(std::tuple(opened.chatlinkid(), opened.groupid(), opened.name(), opened.avatar(), opened.isGroup()),
              std::tuple("-8", "8", "群 8", "/g", true));
    EXPECT_EQ(group.toStoredJson()["intro"], "简介");
}

TEST(Directory, GroupSettingsKeepTheirDefaultsWhereTheServerIsSilent) {
    // An empty notice list falls back to the older notice text, which has no id. A joinmode that
    // isn't a number reads as the default 2.
    const KivGroupInfo bare = KivGroupInfo::fromJson(json(R"({"groupNotices": [], "notice": "旧", "joinmode": "x"})"));
    EXPECT_EQ(std::tie(bare.name, bare.notice, bare.noticeid, bare.grouprole),
              std::tuple("未命名群聊", "旧", std::optional<QString>(), 0));
    EXPECT_EQ(std::tie(bare.joinmode, bare.forbiddenstartminute, bare.forbiddenendminute, bare.stickerFrequency),
              std::tuple(2, 1320, 420, 1000));

    // creatorUid beats uid for the owner, and the entry in groupNotices beats notice. A start
    // minute of 0 is a real value and must not turn into the default 1320.
    const KivGroupInfo info = KivGroupInfo::fromJson(json(R"({"id": 8, "uid": 1, "creatorUid": 2, "intro": "简介",
        "notice": "旧", "groupNotices": [{"id": 5, "content": "新", "createtime": "t", "istop": 1}], "applyflag": "1",
        "forbiddenStartMinute": 0, "msgFrequency": 3000})"));
    EXPECT_EQ(std::tie(info.owneruid, info.notice, info.noticetime, info.noticeid, info.noticeTop),
              std::tuple("2", "新", "t", "5", 1));
    EXPECT_EQ(std::tie(info.applyflag, info.forbiddenstartminute, info.msgFrequency), std::tuple(1, 0, 3000));

    // Empty text and 0 are changes like others; what isn't named keeps its value, as applyflag
    // does.
    const KivGroupInfo changed = info.copyWith({.intro = "", .friendflag = 1, .stickerFrequency = 0});
    EXPECT_EQ(std::tie(changed.intro, changed.friendflag, changed.applyflag), std::tuple("", 1, 1));
    // The raw map gains msgfrequency in its lowercase spelling although it wasn't changed, whereas
    // friendflag is changed in the field and not in the map.
    EXPECT_EQ(changed.raw, info.raw.with({{"intro", ""}, {"msgfrequency", 3000}, {"stickerfrequency", 0}}));
}

TEST(Directory, RolesAreReadFromNumbersFlagsAndLabels) {
    // A nonzero grouprole wins over flags, even 7. 4294967297 is 2^32 + 1 and is clamped; cut to
    // 32 bits it would make an owner, 1. A role of 0 lets flags and then labels decide. "remember"
    // contains "member" and still gives no role.
    const struct {
        const char* map;
        int role;
        QString label;
    } cases[] = {
        {R"({"grouprole": 7, "isOwner": true})", 7, ""},
        {R"({"grouprole": 4294967297})", 2147483647, ""},
        {R"({"grouprole": 0, "isOwner": "1"})", 1, "群主"},
        {R"({"adminFlag": "yes"})", 3, "管理员"},
        {R"({"lable": "ADMIN"})", 3, "ADMIN"},
        {R"({"groupLable": "普通成员"})", 2, "普通成员"},
        {R"({"label": "remember"})", 0, "remember"},
    };
    for (const auto& [map, role, label] : cases) {
        EXPECT_EQ(groupRoleOf(json(map), 0), role) << map;
        EXPECT_EQ(groupRoleLabelOf(json(map)), label) << map;
    }
    // Here 7 is passed over as no known role, unlike in groupRoleOf, and the text "3" is taken
    // before the later 1.
    EXPECT_EQ(firstGroupRole({json("{}"), 7, "3", 1}), 3);
}

TEST(Directory, MembersAreOrderedByRoleThenByName) {
    // Role 1 comes first, then 3. Member 5 with role 9 is ranked together with those who have no
    // role, so names decide there, ignoring case; amy stays ahead of AMY as in the input.
    const auto members = recordsFrom(json(R"({"groupUsers": [{"i": 1, "n": "Bob", "forbiddenflag": 0},
        {"i": 2, "n": "amy"}, {"i": 3, "n": "Zed", "role": 3}, {"i": 4, "role": 1}, {"i": 5, "n": "AMY", "role": 9}]})"),
                                     &KivGroupMember::fromJson);
    QStringList names;
    for (const KivGroupMember& member : sortGroupMembersByRole(members)) {
        names.append(member.name);
    }
    EXPECT_EQ(names, QStringList({"群成员", "Zed", "amy", "AMY", "Bob"}));
    // A forbiddenflag that is present mutes even with the value 0; the second member has no such
    // key and isn't muted.
    EXPECT_TRUE(members[0].muted);
    EXPECT_FALSE(members[1].muted);

    // Rereads from raw alone, so the copy must have written its changes into the map too.
    const auto reread =
        KivGroupMember::fromJson(members[1].copyWith({.role = 3, .forbiddenFlag = 1, .muteDuration = 60}).raw);
    EXPECT_EQ(std::tie(reread.uid, reread.role, reread.muted, reread.muteDuration), std::tuple("2", 3, true, 60));
}

TEST(Directory, PermissionsFollowTheRole) {
    // Roles 1 and 3 may act on an ordinary member's message, but no role in the table may act on a
    // manager's. Role 2 sees the member list only while the switch is on, role 0 in neither case.
    const struct {
        int role;
        bool moderatesMembers;
        bool seesHiddenList;
        bool seesOpenList;
    } cases[] = {{1, true, true, true}, {3, true, true, true}, {2, false, false, true}, {0, false, false, false}};
    for (const auto& [role, moderatesMembers, seesHiddenList, seesOpenList] : cases) {
        EXPECT_EQ(canModerateGroupMemberMessage(role, GroupRole::kMember), moderatesMembers) << role;
        EXPECT_FALSE(canModerateGroupMemberMessage(role, GroupRole::kManager)) << role;
        EXPECT_EQ(canViewGroupMembers(GroupSwitch::kOff, role), seesHiddenList) << role;
        EXPECT_EQ(canViewGroupMembers(GroupSwitch::kOn, role), seesOpenList) << role;
    }
}

} // namespace
} // namespace quorvia::testing
