/*
 * Checks chat rules that need no server: how switches and curfew settings are read from JSON, the
 * limit on targets, and how a call's state is copied. The two kinds of reader are tested with
 * tables of replies, and each result is compared with an expected value. The failing reply is
 * printed, since the rows share one assertion.
 */
#include "features/chat/domain/call/call_state.h"
#include "features/chat/domain/policy/chat_target_limit.h"
#include "features/chat/domain/policy/curfew_state.h"
#include "features/chat/domain/policy/feature_flags.h"
#include "support/printers.h"

#include <gtest/gtest.h>

namespace quorvia::testing {
namespace {

TEST(FeatureSwitches, AreReadFromEveryShapeOfReply) {
    // An absent or unreadable searchType becomes 1, while a sent 0 stays 0. Data that is null lets
    // the outer fields count, but data that is present and broken hides them: isOpenMeeting stays
    // off beside "[broken]". A later 0 does not undo the "1" given earlier under the same name.
    const std::pair<const char*, FeatureFlags> cases[] = {
        {R"({"data": [7, {"name": "isOpenVoice", "isOpen": "1"}, {"name": "isOpenVoice", "isOpen": 0},
                      {"key": "isOpenVideo", "value": "close"}, {"name": "searchType", "isOpen": null, "val": "3"}]})",
         {.isOpenVoice = true, .searchType = 3}},
        {R"({"data": " {\"isOpenCard\": \" OPEN\", \"isReadOpen\": {\"val\": true}, \"searchType\": 0} "})",
         {.isOpenCard = true, .isReadOpen = true, .searchType = 0}},
        {R"({"data": null, "isOpenMeeting": 1.0, "isOpenVoice": 2, "isOpenVideo": "on"})",
         {.isOpenMeeting = true, .searchType = 1}},
        {R"({"data": "[broken]", "isOpenMeeting": 1})", {.searchType = 1}},
        {R"({"data": 7})", {.searchType = 1}},
    };
    for (const auto& [reply, flags] : cases) {
        EXPECT_EQ(FeatureFlags::fromResponse(json(reply)), flags) << reply;
    }
}

TEST(FeatureSwitches, TheRecallLimitIsInMinutesAndTheDesktopsOwnWins) {
    // 120000 is a whole number of minutes in milliseconds, 120000 / 60000 = 2, but 90000 is not
    // and stays as it came. For the desktop's own limit, -1 becomes 0, whereas the unreadable "x"
    // falls back to the general limit of 2.
    const std::pair<const char*, int> cases[] = {
        {R"({"chatMsgWithdrawLimit": 120000})", 2},
        {R"({"chatMsgWithdrawLimit": 90000})", 90000},
        {R"({"wx.msg.back.max.time": "5"})", 5},
        {R"({"wx.msg.back.max.time": 5, "chatMsgWithdrawLimit": null})", 0},
        {R"({"chatMsgWithdrawLimit": 2, "pcChatMsgWithdrawLimit": 10})", 10},
        {R"({"chatMsgWithdrawLimit": 2, "pcChatMsgWithdrawLimit": -1})", 0},
        {R"({"chatMsgWithdrawLimit": 2, "pcChatMsgWithdrawLimit": "x"})", 2},
    };
    for (const auto& [reply, minutes] : cases) {
        EXPECT_EQ(FeatureFlags::fromResponse(json(reply)).recallLimitMinutes, minutes) << reply;
    }
}

TEST(Curfew, KeepsItsDefaultsWhereTheReplyIsSilent) {
    // Blank text and null leave the default times alone. Here 1.9 counts as on but 2 does not, and
    // "open" is not accepted, unlike in the feature switches.
    const std::pair<const char*, KivCurfewState> cases[] = {
        {R"({"active": " ON ", "startTime": " ", "endTime": null})", {.active = true}},
        {R"({"active": 1.9, "startTime": " 22:30", "notice": "休息"})",
         {.active = true, .startTime = "22:30", .notice = "休息"}},
        {R"({"active": "open"})", {}},
        {R"({"active": 2})", {}},
        {"[]", {}},
    };
    for (const auto& [data, curfew] : cases) {
        EXPECT_EQ(KivCurfewState::fromJson(json(data)), curfew) << data;
    }
    EXPECT_EQ(KivCurfewState().periodText(), "23:00-06:00");
}

TEST(TargetLimit, AllowsExactly1000DistinctTargets) {
    // Trimming makes " 1 " the same target as "1", and blanks count for nothing, so the loop
    // brings the list to 999 distinct uids.
    QStringList uids = {" 1 ", "", " "};
    for (int uid = 1; uid <= 999; ++uid) {
        uids.append(QString::number(uid));
    }
    // Groups are counted apart from users: group "1" is target 1000 although uid "1" exists, and
    // group "2" is number 1001.
    EXPECT_FALSE(exceedsChatTargetLimit(uids, {"1", "1"}));
    EXPECT_TRUE(exceedsChatTargetLimit(uids, {"1", "2"}));
}

TEST(CallState, KeepsItsPeerFromDiallingToTheEnd) {
    EXPECT_FALSE(KivCallState().active());
    const KivCallState dialling{.mode = KivCallMode::outgoing, .type = KivCallType::video, .peerUid = "5"};
    const KivCallState talking =
        dialling.copyWith({.mode = KivCallMode::calling, .callId = "c1", .muted = true, .elapsedSeconds = 9});
    EXPECT_TRUE(dialling.active() && talking.active() && talking.muted);

    // The false and the 0 must be told apart from fields left out, which keep their old values.
    const KivCallState ended = talking.copyWith({.mode = KivCallMode::ended, .muted = false, .elapsedSeconds = 0});
    EXPECT_FALSE(ended.active());
    EXPECT_EQ(ended,
              (KivCallState{.mode = KivCallMode::ended, .type = KivCallType::video, .callId = "c1", .peerUid = "5"}));
}

} // namespace
} // namespace quorvia::testing
