#include "features/chat/ui/broadcast/broadcast_draft.h"
#include "features/chat/ui/broadcast/broadcast_selection.h"
#include "features/chat/ui/broadcast/mass_send_history_page.h"

#include <gtest/gtest.h>

namespace quorvia::testing {
namespace {

using Outcome = BroadcastSelection::Outcome;

QStringList numbered(const QString& prefix, int count) {
    QStringList ids;
    for (int i = 1; i <= count; ++i) {
        ids.append(prefix + QString::number(i));
    }
    return ids;
}

KivContact contact(const QString& uid, const QString& name, QStringList labels = {}) {
    return {.uid = uid, .name = name, .labelIds = std::move(labels)};
}

TEST(BroadcastSelection, RefusesAWholeChangeThatWouldPassTheLimitAndAlwaysRemoves) {
    BroadcastSelection selection;
    ASSERT_EQ(selection.toggleUids(numbered("u", 999)), Outcome::applied);
    ASSERT_EQ(selection.toggleGroup("g1"), Outcome::applied);
    EXPECT_EQ(selection.count(), 1000);

    EXPECT_EQ(selection.toggleUid("u1000"), Outcome::overLimit);
    EXPECT_EQ(selection.toggleGroup("g2"), Outcome::overLimit);
    EXPECT_EQ(selection.toggleUids({"u1", "u1000"}), Outcome::overLimit) << "one new target is one too many";
    EXPECT_EQ(selection.replace(numbered("x", 1001), {}), Outcome::overLimit);
    EXPECT_EQ(selection.count(), 1000);

    EXPECT_EQ(selection.toggleUids(numbered("u", 999)), Outcome::applied) << "all selected, so all go";
    EXPECT_EQ(selection.uids(), QStringList());
    EXPECT_EQ(selection.groupIds(), QStringList{"g1"});
}

TEST(BroadcastSelection, KeepsTheOrderOfTickingAndIgnoresBlanksAndRepeats) {
    BroadcastSelection selection;
    selection.toggleUid("  ");
    selection.toggleUids({"b", " a ", "b", ""});
    selection.toggleUid("c");
    EXPECT_EQ(selection.uids(), (QStringList{"b", "a", "c"}));
    selection.toggleUids({"a", "d"});
    EXPECT_EQ(selection.uids(), (QStringList{"b", "a", "c", "d"})) << "not all were selected, so none goes";
    EXPECT_TRUE(selection.hasAllUids({"a", "d"}));
    EXPECT_FALSE(selection.hasAllUids({}));
}

TEST(BroadcastTargets, FiltersByNameOrIdWithoutCase) {
    const QList<KivContact> contacts{contact("1001", "Alice"), contact("2002", "陈远"), contact("3003", "bob")};
    struct Case {
        QString query;
        QStringList uids;
    };
    for (const auto& [query, uids] : std::vector<Case>{{"", {"1001", "2002", "3003"}},
                                                       {" ALI ", {"1001"}},
                                                       {"00", {"1001", "2002", "3003"}},
                                                       {"陈", {"2002"}},
                                                       {"30", {"3003"}},
                                                       {"zz", {}}}) {
        QStringList found;
        for (const KivContact& match : matchingContacts(contacts, query)) {
            found.append(match.uid);
        }
        EXPECT_EQ(found, uids) << query.toStdString();
    }
    const QList<KivGroup> groups{{.groupid = "88", .name = "Design"}, {.groupid = "99", .name = "产品组"}};
    EXPECT_EQ(matchingGroups(groups, "design").size(), 1);
    EXPECT_EQ(matchingGroups(groups, "9").first().name, "产品组");
}

TEST(BroadcastTargets, ALabelWithoutItsOwnMembersTakesTheContactsThatCarryIt) {
    const QList<KivContact> contacts{contact("1", "甲", {"7"}), contact("2", "乙"), contact("3", "丙", {"5", "7"})};
    EXPECT_EQ(labelUids({.id = "7"}, contacts), (QStringList{"1", "3"}));
    EXPECT_EQ(labelUids({.id = "7", .contacts = {contact(" 2 ", "乙")}}, contacts), QStringList{"2"});
    EXPECT_EQ(labelUids({.id = "9"}, contacts), QStringList());
}

TEST(BroadcastTargets, AHistoryRecordSelectsKnownIdsElseExactNames) {
    const QList<KivContact> contacts{contact("1", "陈远"), contact("2", "王思琪"), contact("3", "陈远远")};
    const QList<KivGroup> groups{{.groupid = "50", .name = "产品组"}, {.groupid = "60", .name = "设计组"}};
    const auto record = [](const QString& uids, const QString& nicks, const QString& groupIds,
                           const QString& groupNames) {
        return KivMassSendRecord{.uids = uids, .groupIds = groupIds, .nicks = nicks, .groupNames = groupNames};
    };

    const RecordTargets byId = knownTargetsOf(record("2,9；1", "谁都行", "60,70", ""), contacts, groups);
    EXPECT_EQ(byId.uids, (QStringList{"2", "1"}));
    EXPECT_EQ(byId.groupIds, QStringList{"60"});

    const RecordTargets byName = knownTargetsOf(record("8,9", "陈远,王", "", "产品组"), contacts, groups);
    EXPECT_EQ(byName.uids, QStringList{"1"});
    EXPECT_EQ(byName.groupIds, QStringList{"50"});

    const RecordTargets gone = knownTargetsOf(record("8", "", "70", ""), contacts, groups);
    EXPECT_TRUE(gone.uids.isEmpty() && gone.groupIds.isEmpty());
}

TEST(BroadcastContent, PreviewsAndTimesTheContent) {
    EXPECT_EQ(clipDurationText(0), "00:00");
    EXPECT_EQ(clipDurationText(-4), "00:00");
    EXPECT_EQ(clipDurationText(75), "01:15");
    EXPECT_EQ(historyDurationText(0), "");
    EXPECT_EQ(historyDurationText(60), "01:00");

    EXPECT_TRUE(BroadcastContent{.text = " \n "}.isEmpty());
    EXPECT_EQ(BroadcastContent{.text = " 通知 "}.preview(), "通知");
    EXPECT_EQ(BroadcastContent{.image = "C:\\图片\\海报.png"}.preview(), "[图片] 海报.png");
    EXPECT_EQ(BroadcastContent{.image = "/tmp/a/b.jpg"}.preview(), "[图片] b.jpg");
    EXPECT_EQ(BroadcastContent{.clip = VoiceClip{.seconds = 7}}.preview(), "[语音] 00:07");
}

} // namespace
} // namespace quorvia::testing
