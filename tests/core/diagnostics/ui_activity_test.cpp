#include "core/diagnostics/ui_activity/interaction_descriptor.h"
#include "core/diagnostics/ui_activity/kiv_frame_jank_window.h"
#include "support/printers.h"

#include <gmock/gmock.h>

namespace quorvia::testing {
namespace {

TEST(InteractionDescriptor, NamesAControlOnlyByASafeWord) {
    const struct {
        QString label, tooltip, targetId;
    } cases[] = {
        {" 发送 ", "", "发送"},   {"发送，3 条", "", "发送"}, {"保存按钮", "", "保存"},
        {"删除", "关闭", "关闭"}, {"删除", "张三", "删除"},   {"添加好友", "", "添加好友"},
    };
    for (const auto& [label, tooltip, targetId] : cases) {
        EXPECT_EQ(InteractionDescriptor::of({"Button", label, tooltip}).targetId, targetId);
    }

    const InteractionDescriptor chat = InteractionDescriptor::of({"ListItem", "发送给张三的合同", ""});
    EXPECT_THAT(chat.targetId.toStdString(), ::testing::MatchesRegex("dynamic-[0-9a-f]{12}"));
    EXPECT_EQ(chat.labelClass, "dynamic_redacted");
    EXPECT_NE(chat.targetId, InteractionDescriptor::of({"ListItem", "发送给李四的合同", ""}).targetId);
}

TEST(InteractionDescriptor, MakesActionIdsOfPlainWords) {
    EXPECT_EQ(InteractionDescriptor::of({"Button", "删除", ""}).actionId("Group / Settings", "tap"),
              "ui.group_settings.tap.删除");
    EXPECT_EQ(InteractionDescriptor{.targetId = "unlabeled@260,120"}.actionId("chat", "long_press"),
              "ui.chat.long_press.unlabeled_260_120");
}

TEST(FrameJankWindow, IsJankyWithThreeSlowFramesOrOneVerySlow) {
    KivFrameJankWindow window;
    const auto isJanky = [&](std::initializer_list<qint64> frames) {
        for (const qint64 total : frames) {
            window.add({.totalMs = total});
        }
        return window.takeSnapshot().isJanky();
    };
    EXPECT_TRUE(isJanky({150}));
    EXPECT_FALSE(isJanky({33, 149, 32}));
    EXPECT_TRUE(isJanky({33, 33, 33}));
}

} // namespace
} // namespace quorvia::testing
