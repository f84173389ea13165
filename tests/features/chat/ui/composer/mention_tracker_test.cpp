#include "features/chat/ui/composer/mention_tracker.h"
#include "support/printers.h"

#include <gmock/gmock.h>

namespace quorvia::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(MentionTracker, FindsTheMentionBeingTypedBeforeTheCursor) {
    struct Case {
        QString text;
        qsizetype cursor;
        std::optional<TextRange> range;
    };
    const Case cases[] = {
        {"@", -1, TextRange{0, 1}},           {"好的 @陈远", -1, TextRange{3, 6}}, {"第一行\n@林", -1, TextRange{4, 6}},
        {"请\u3000@ab", -1, TextRange{2, 5}}, // an ideographic space counts as a blank
        {"mail@host", -1, std::nullopt},      {"@陈远 ", -1, std::nullopt},        {"@@", -1, std::nullopt},
        {"@陈远 明天", 3, TextRange{0, 3}},   {"@陈远", 9, std::nullopt},          {"", -1, std::nullopt},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(mentionTriggerRange(test.text, test.cursor), test.range) << test.text.toStdString();
    }
}

TEST(MentionTracker, OpensThePickerOnceForEachNewQueryAndOnlyInGroups) {
    MentionTracker tracker;
    EXPECT_FALSE(tracker.textChanged("@", -1, false));
    EXPECT_TRUE(tracker.textChanged("@", -1, true));
    EXPECT_FALSE(tracker.textChanged("@", -1, true));
    EXPECT_TRUE(tracker.textChanged("@陈", -1, true));
    EXPECT_FALSE(tracker.textChanged("@陈 ", -1, true));
    EXPECT_TRUE(tracker.textChanged("@陈 @", -1, true));
    tracker.forgetQuery();
    EXPECT_TRUE(tracker.textChanged("@陈 @", -1, true));
}

TEST(MentionTracker, SendsTheIdsOfTheMentionsStillInTheText) {
    MentionTracker tracker;
    tracker.add({"@陈远 ", {"7"}});
    tracker.add({"@全体成员 ", {"7", "8", "9"}});
    tracker.add({"@苏晴 ", {"8"}});
    tracker.add({"  ", {"10"}});
    EXPECT_THAT(tracker.activeUids("@陈远 @苏晴 开会"), ElementsAre("7", "8"));
    EXPECT_THAT(tracker.activeUids("@苏晴 @全体成员 开会"), ElementsAre("7", "8", "9"));
    EXPECT_THAT(tracker.activeUids("@苏晴开会"), ElementsAre("8")); // the label's trailing blank is not needed
    tracker.clear();
    EXPECT_THAT(tracker.activeUids("@陈远 开会"), IsEmpty());
}

TEST(MentionTracker, TriesEachKnownGroupIdOnce) {
    const KivChat chat = KivChat::fromJson(
        Json::object({{"chatlinkid", "-42"}, {"chatmode", 2}, {"bizid", "42"}, {"groupId", "43"}, {"g", "44"}}));
    EXPECT_THAT(mentionGroupIdCandidates(chat), ElementsAre("43", "42", "44"));
    // The conversation's own group id, here read from "g", comes before the other stated ids.
    const KivChat linked =
        KivChat::fromJson(Json::object({{"chatlinkid", "-42"}, {"chatmode", 2}, {"bizid", "45"}, {"g", "44"}}));
    EXPECT_THAT(mentionGroupIdCandidates(linked), ElementsAre("44", "45"));
}

} // namespace
} // namespace quorvia::testing
