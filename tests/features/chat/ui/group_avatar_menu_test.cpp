/*
 * Checks which entries the menu on a group member's avatar offers and what choosing them does. Two
 * tests call plain functions with roles and ids. The screen tests drive a running chat: they open
 * a group, right-click the avatar beside peer's message, pick an entry and read the member record
 * on the test server to see that the choice arrived there. The last one also reads the events the
 * menu logs.
 */
#include "features/chat/domain/chat_codes.h"
#include "features/chat/ui/actions/group_avatar_menu.h"
#include "support/chat_screen/chat_screen_fixture.h"
#include "support/printers.h"
#include "support/services/recorded_log.h"

#include <gmock/gmock.h>

namespace quorvia::testing {
namespace {

using standin::toGroup;
using enum KivGroupAvatarAction;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Each row offers a mention, and more only where mine outranks target: a manager may mute and
// remove a member, but changing the manager role is left to the owner. ElementsAreArray compares
// positions too, so the rows also fix the order of the entries.
TEST(GroupAvatarActions, FollowWhoManagesWhom) {
    constexpr int kOwner = GroupRole::kOwner;
    constexpr int kManager = GroupRole::kManager;
    constexpr int kMember = GroupRole::kMember;
    const struct {
        int mine;
        int target;
        // With false, an owner facing a member drops from four entries to the mention alone.
        bool known;
        std::vector<KivGroupAvatarAction> offered;
    } cases[] = {
        {kOwner, kMember, true, {mention, toggleMute, toggleManager, remove}},
        {kOwner, kManager, true, {mention, toggleMute, toggleManager, remove}},
        {kOwner, kOwner, true, {mention}},
        {kManager, kMember, true, {mention, toggleMute, remove}},
        {kManager, kManager, true, {mention}},
        {kManager, kOwner, true, {mention}},
        {kMember, kMember, true, {mention}},
        {kOwner, kMember, false, {mention}},
        {GroupRole::kUnknown, kMember, true, {mention}},
    };
    for (const auto& example : cases) {
        EXPECT_THAT(kivGroupAvatarActions(example.mine, example.target, example.known),
                    ElementsAreArray(example.offered))
            << example.mine << " on " << example.target << (example.known ? "" : ", unknown");
    }
}

TEST(GroupAvatarActions, FindTheGroupUnderEveryNameOnce) {
    const KivChat chat({.chatlinkid = "-789",
                        .isGroup = true,
                        .groupid = "-123",
                        .raw = Json::object().with({{"bizid", "321"}, {"groupId", " "}})});
    // Minus signs are dropped and the blank groupId is skipped, so -123, 321 and -789 give 123,
    // 321 and 789. A chatlinkid without a minus, such as 88, gives no candidate.
    EXPECT_THAT(activeGroupidCandidates(chat), ElementsAre("123", "321", "789"));
    EXPECT_THAT(activeGroupidCandidates(KivChat({.chatlinkid = "88", .isGroup = true})), ::testing::IsEmpty());
}

class AvatarMenuScreens : public ChatScreenTest {
protected:
    void choose(const QString& entry) {
        ui.rightClick(Target("成员头像").beside("大家好"));
        ui.click(entry);
    }

    // Looks the record up at each call, so an expectation sees the state after the latest click. A
    // removed member has no record to fetch, hence group.has at the end of the first test.
    standin::chat::Member& member() { return group.members.at(peer); }

    standin::chat::Group& group = chat.addGroup(me, {peer});
};

TEST_F(AvatarMenuScreens, TheOwnerMutesPromotesAndRemovesAMember) {
    chat.say(peer, toGroup(group.id), "大家好");
    startAndOpen(toGroup(group.id));
    app.say("欢迎");
    EXPECT_EQ(ui.count("成员头像"), 1) << "one's own avatar has no menu";

    ui.rightClick(Target("成员头像").beside("大家好"));
    ASSERT_TRUE(ui.sees("移出群聊"));
    EXPECT_TRUE(ui.has("禁言"));
    EXPECT_TRUE(ui.has("设为管理员"));
    ui.shoot("chat/member_menu");
    ui.click("禁言");
    ui.click("取消");
    EXPECT_EQ(member().mute, standin::chat::Mute::None);

    choose("禁言");
    ui.click("禁言1小时");
    EXPECT_TRUE(ui.seesMessage("已禁言 1 小时"));
    EXPECT_EQ(member().mute, standin::chat::Mute::Timed);
    EXPECT_EQ(member().muteSeconds, 3600);

    // The entry is named after the present state, so finding this label also shows that the menu
    // has learned of the mute.
    choose("解除禁言");
    EXPECT_TRUE(ui.seesMessage("已解除禁言"));
    EXPECT_EQ(member().mute, standin::chat::Mute::None);

    choose("禁言");
    ui.click("永久禁言");
    EXPECT_TRUE(ui.seesMessage("已永久禁言成员（仍可查看群消息）"));
    EXPECT_EQ(member().mute, standin::chat::Mute::Permanent);
    choose("解除禁言");
    EXPECT_TRUE(ui.seesMessage("已解除禁言"));
    EXPECT_EQ(member().mute, standin::chat::Mute::None);

    choose("设为管理员");
    EXPECT_TRUE(ui.seesMessage("管理员已设置"));
    EXPECT_EQ(member().role, standin::chat::Role::Manager);
    choose("取消管理员");
    EXPECT_TRUE(ui.seesMessage("管理员已取消"));
    EXPECT_EQ(member().role, standin::chat::Role::Member);

    choose("移出群聊");
    EXPECT_TRUE(ui.seesMessage("成员已移出群聊"));
    EXPECT_FALSE(group.has(peer));
}

TEST_F(AvatarMenuScreens, APlainMemberCannotManageAndARefusalIsShown) {
    const Id owner = chat.addFriend(me, "周敏");
    standin::chat::Group& other = chat.addGroup(owner, {me, peer}, "市场部");
    chat.say(peer, toGroup(other.id), "大家好");
    RecordedLog log;
    startAndOpen(toGroup(other.id));
    ui.rightClick(Target("成员头像").beside("大家好"));
    EXPECT_FALSE(ui.has("禁言"));
    EXPECT_FALSE(ui.has("移出群聊"));
    ui.click("@TA");
    EXPECT_EQ(draft(), "@陈远 ");
    ui.rightClick(Target("成员头像").beside("大家好"));
    ui.waitFor("@TA");
    ui.press(Qt::Key_Escape);
    // Each opening logs two events, one when the menu appears and one when it ends: 0 and 1 belong
    // to the mention, 2 and 3 to the menu dismissed with Escape.
    waitUntil([&] { return log.events("group.member_context_menu").size() == 4; });
    const QList<Json> menu = log.events("group.member_context_menu");
    const Json opened = menu[0];
    EXPECT_EQ(opened["targetType"].text(), "group_member");
    EXPECT_EQ(opened["targetId"].text(), QString::number(peer));
    EXPECT_EQ(opened["details"]["input"].text(), "long_press") << "a secondary click counts as one";
    EXPECT_EQ(opened["details"]["groupId"].text(), QString::number(other.id));
    EXPECT_EQ(opened["details"]["myRole"].asInteger(), GroupRole::kMember);
    EXPECT_EQ(opened["details"]["actionCount"].asInteger(), 1);
    EXPECT_EQ(menu[1]["result"].text(), "success");
    EXPECT_EQ(menu[1]["details"]["selectedAction"].text(), "mention");
    EXPECT_EQ(menu[1]["details"]["phase"].text(), "finish");
    EXPECT_EQ(menu[3]["result"].text(), "cancelled");

    // The role changes on the server alone, so the chat is opened again and given a round trip
    // before the menu can offer the removal.
    other.members.at(me).role = standin::chat::Role::Manager;
    server.script("/chat/kickGroup.tio_x").reply(standin::Reply::fail("对方已退出群聊")).always();
    open(toGroup(other.id));
    app.roundTrip();
    ui.rightClick(Target("成员头像").beside("大家好"));
    ui.click("移出群聊");
    EXPECT_TRUE(ui.seesMessage("对方已退出群聊"));
    EXPECT_TRUE(other.has(peer));
}

} // namespace
} // namespace quorvia::testing
