/*
 * Covers two small parts of the group chat: the rule by which the history follows new messages,
 * and the dialog that asks how long to mute a member. The scrolling tests feed plain numbers to
 * the policy; the dialog tests show it on a page and await its answer.
 */
#include "features/chat/ui/actions/group_member_mute_dialog.h"
#include "features/chat/ui/history/scroll_policy.h"
#include "shared/components/kit/navigation/page.h"
#include "support/ui/ui_driver.h"
#include "support/waiting.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace quorvia::testing {
namespace {

// The distance is maxExtent minus position: 1000 - 928 = 72 is near, 72.1 is not, and 520 of 500
// is past the end and near. Infinite or NaN input is never near, even where the subtraction gives
// minus infinity, which a bare comparison with 72 would accept.
TEST(LatestMessages, AreNearWithin72PixelsOfTheEnd) {
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double maxExtent;
        double position;
        bool near;
    } cases[] = {
        {1000.0, 928.0, true},    {1000.0, 927.9, false},     {500.0, 520.0, true},       {0.0, 0.0, true},
        {1000.0, 0.0, false},     {kInfinity, 1000.0, false}, {1000.0, kInfinity, false}, {-kInfinity, 0.0, false},
        {0.0, -kInfinity, false}, {kNan, 0.0, false},         {0.0, kNan, false},
    };
    for (const auto& example : cases) {
        EXPECT_EQ(isNearLatestMessages(example.maxExtent, example.position), example.near)
            << example.maxExtent << " at " << example.position;
    }
}

TEST(LatestMessages, DecideWhetherTheHistoryFollows) {
    ScrollPolicy policy;
    EXPECT_TRUE(policy.listChanged(3, u"c"_s));
    // 100 pixels from the end, the fourth message is counted instead of followed; at 40 pixels the
    // count returns to zero and following resumes.
    policy.scrolled(1000.0, 900.0);
    EXPECT_FALSE(policy.listChanged(4, u"d"_s));
    EXPECT_EQ(policy.newMessagesBelow(), 1);
    policy.scrolled(1000.0, 960.0);
    EXPECT_EQ(policy.newMessagesBelow(), 0);
    EXPECT_TRUE(policy.listChanged(5, u"e"_s));
}

class MuteChoiceScreens : public ::testing::Test {
protected:
    // The answer has to be given before the await, since the task stays pending while the dialog
    // is open. Dismissing it gives nullopt.
    std::optional<GroupMemberMuteChoice> choose(const std::function<void()>& answer) {
        const auto choice = showGroupMemberMuteChoiceDialog(page);
        EXPECT_TRUE(ui.sees("选择禁言时长"));
        answer();
        EXPECT_TRUE(ui.seesNo("选择禁言时长"));
        return await(choice);
    }

    UiDriver ui;
    ui::Page* page = ui.show(new ui::Page);
};

TEST_F(MuteChoiceScreens, AnswersTheChosenDurationOrNothing) {
    ASSERT_FALSE(showGroupMemberMuteChoiceDialog(page).isDone());
    EXPECT_TRUE(ui.sees("永久禁言后，该成员仍可查看群消息，但不能发送消息。"));
    ui.shoot("chat/member_mute_choice");
    ui.click("取消");

    EXPECT_EQ(choose([&] { ui.click("禁言1小时"); }), GroupMemberMuteChoice::oneHour);
    EXPECT_EQ(choose([&] { ui.click("永久禁言"); }), GroupMemberMuteChoice::permanent);
    EXPECT_EQ(choose([&] { ui.click("取消"); }), std::nullopt);
    EXPECT_EQ(choose([&] { ui.clickAt({5, 5}); }), std::nullopt);
    EXPECT_EQ(choose([&] { ui.press(Qt::Key_Escape); }), std::nullopt);

    EXPECT_EQ(groupMemberMuteChoiceName(GroupMemberMuteChoice::oneHour), "oneHour");
    EXPECT_EQ(groupMemberMuteChoiceName(GroupMemberMuteChoice::permanent), "permanent");
}

} // namespace
} // namespace quorvia::testing
