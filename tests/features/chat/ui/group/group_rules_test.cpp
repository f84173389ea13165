/*
 * Checks the text and id rules behind the group screens with plain values: no server, no window.
 * Most tests are tables of inputs and expected results, run through one function in a loop that
 * names the failing input.
 */
#include "features/chat/ui/group/batch_group_import_page.h"
#include "features/chat/ui/group/group_invite_candidates_page.h"
#include "features/chat/ui/group/group_join_applications_page.h"
#include "features/chat/ui/group/group_settings_rules.h"
#include "support/printers.h"

#include <gmock/gmock.h>

namespace quorvia::testing {
namespace {

using ::testing::ElementsAre;

// Takes a conversation in the server's JSON form, so the reading of its fields is tested along
// with the rule.
KivChat chatOf(const char* json) {
    return KivChat::fromJson(Json::parse(QByteArray(json)).value());
}

TEST(GroupSettingsRules, FindsEachIdOnceAndTriesAPlainLinkIdLast) {
    // The sign is dropped from both ids, after which they are the same and only one is kept.
    EXPECT_THAT(groupIdCandidates(chatOf(R"({"chatmode": 2, "groupid": -123, "chatlinkid": "-123"})")),
                ElementsAre("123"));
    // Four sources with one repeat: 55 comes from the group id, 66 and 88 from the raw fields, the
    // second 55 is skipped, and the link id 77 goes last although it is listed first.
    const KivChat::Fields fields{.chatlinkid = "77",
                                 .isGroup = true,
                                 .groupid = "55",
                                 .raw = Json::object({{"bizid", "66"}, {"g", -88}, {"groupId", "55"}})};
    EXPECT_THAT(groupIdCandidates(KivChat(fields)), ElementsAre("55", "66", "88", "77"));
    // The word "null" and a blank string are not ids, so there is nothing to try.
    EXPECT_THAT(groupIdCandidates(chatOf(R"({"chatmode": 2, "chatlinkid": "null", "groupid": " "})")), ElementsAre());
}

TEST(GroupSettingsRules, WritesFrequenciesAndNoticeTimes) {
    // Seconds are rounded to the nearest: 1499 gives 1 and 1500 gives 2. At 59'500 the rounded
    // value reaches 60 and the text changes to minutes, where 90'000, a minute and a half, still
    // reads as 1.
    const std::vector<std::pair<qint64, QString>> messages{
        {0, "默认（不限制）"},          {500, "每 1 秒最多 1 条"},      {1499, "每 1 秒最多 1 条"},
        {1500, "每 2 秒最多 1 条"},     {59'499, "每 59 秒最多 1 条"},  {59'500, "每 1 分钟最多 1 条"},
        {90'000, "每 1 分钟最多 1 条"}, {120'000, "每 2 分钟最多 1 条"}};
    for (const auto& [milliseconds, text] : messages) {
        EXPECT_EQ(groupMessageFrequencyText(milliseconds), text) << milliseconds;
    }
    // Zero and negative values mean no limit, while a single millisecond already reads as one
    // second.
    const std::vector<std::pair<qint64, QString>> stickers{{0, "不限制"},
                                                           {-5, "不限制"},
                                                           {1, "每 1 秒最多 1 个（群主和管理员不受限）"},
                                                           {1500, "每 2 秒最多 1 个（群主和管理员不受限）"},
                                                           {30'000, "每 30 秒最多 1 个（群主和管理员不受限）"}};
    for (const auto& [milliseconds, text] : stickers) {
        EXPECT_EQ(groupStickerFrequencyText(milliseconds), text) << milliseconds;
    }
    // The date and time are kept as written, without a shift of time zone; only the T, the
    // fraction and the Z go. A time already in short form stays as it is.
    EXPECT_EQ(groupNoticeShortTime("2024-05-01T08:30:15.000Z"), "2024-05-01 08:30:15");
    EXPECT_EQ(groupNoticeShortTime("2024-05-01 08:30"), "2024-05-01 08:30");
}

TEST(GroupSettingsRules, SearchesMembersByNameOnly) {
    // Two uids contain "ab", but only one name does, so a search that looked at uids would also
    // find "Zed".
    GroupMemberFilter filter;
    filter.setMembers({KivGroupMember{.uid = "ab1", .name = "Abc"}, KivGroupMember{.uid = "x", .name = "陈远"},
                       KivGroupMember{.uid = "abz", .name = "Zed"}});
    const auto names = [&](const QString& search) {
        QStringList found;
        // The filter answers with positions in its own member list, which are turned into names
        // here.
        for (const qsizetype index : filter.matching(search)) {
            found.append(filter.members()[index].name);
        }
        return found;
    };
    EXPECT_THAT(names(" aB "), ElementsAre("Abc"));
    EXPECT_THAT(names("   "), ElementsAre("Abc", "陈远", "Zed"));
    EXPECT_THAT(names("远"), ElementsAre("陈远"));
}

TEST(GroupJoinApplicationSource, TellsOwnApplicationsFromInvitations) {
    // With type 0 the sender's own application is one where they are the sole applicant; a second
    // applicant, or a different one, makes it an invitation. A missing sender and the unknown type
    // 9 both read as an own application.
    const std::vector<std::pair<const char*, QString>> cases{
        {R"({"applytype": 0, "operuid": "7", "applicants": [{"uid": "7"}]})", "来源：本人申请加入"},
        {R"({"applytype": 0, "operuid": "7", "applicants": [{"uid": "7"}, {"uid": "8"}]})",
         "来源：群成员邀请（邀请人资料未返回）"},
        {R"({"applytype": 0, "operuid": "7", "applicants": [{"uid": "8"}], "srcnick": "陈远"})", "来源：陈远 邀请"},
        {R"({"applytype": 0})", "来源：本人申请加入"},
        {R"({"applytype": 2})", "来源：搜索群号"},
        {R"({"applytype": 3, "sourceNick": "王思琪"})", "来源：王思琪 分享的群名片"},
        {R"({"applytype": 3})", "来源：群名片（推荐人资料未返回）"},
        {R"({"applytype": 9})", "来源：本人申请加入"},
    };
    for (const auto& [json, text] : cases) {
        EXPECT_EQ(groupJoinApplicationSourceText(Json::parse(QByteArray(json)).value()), text) << json;
    }
}

TEST(GroupInviteNames, HidesNamesThatOnlyRepeatTheId) {
    // A name that is empty, equals the uid or only puts a label before it gives way to a general
    // word. Both the plain and the full-width colon count. "1001a" merely begins with the uid and
    // is kept, and an empty uid hides nothing.
    const std::vector<std::tuple<QString, QString, QString>> cases{
        {"", "1001", "联系人"},           {"1001", "1001", "联系人"},
        {"UID: 1001", "1001", "联系人"},  {"uid：1001", "1001", "联系人"},
        {"用户: 1001", "1001", "联系人"}, {"1001a", "1001", "1001a"},
        {" 陈远 ", "1001", "陈远"},       {"陈远", "", "陈远"},
    };
    for (const auto& [name, uid, shown] : cases) {
        EXPECT_EQ(groupInviteContactDisplayName({.uid = uid, .name = name}), shown) << name.toStdString();
    }
}

TEST(BatchImportRequests, NeverRepeatAnIdWhileTheClockStandsStill) {
    // Two calls in a row can fall on the same clock reading, so time alone would not keep the ids
    // apart.
    const QString first = nextBatchImportRequestId("42");
    const QString second = nextBatchImportRequestId("42");
    EXPECT_TRUE(first.startsWith("pc-42-"));
    EXPECT_NE(first, second);
}

} // namespace
} // namespace quorvia::testing
