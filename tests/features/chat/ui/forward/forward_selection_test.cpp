#include "features/chat/ui/forward/forward_selection.h"

#include <gmock/gmock.h>

namespace quorvia::testing {
namespace {

using ::testing::ElementsAre;

KivContact friendOf(const QString& uid, QStringList labelIds = {}) {
    return {.uid = uid, .name = u"好友"_s + uid, .labelIds = std::move(labelIds)};
}

QList<KivContact> friends(int count, int from = 1) {
    QList<KivContact> contacts;
    for (int index = from; index < from + count; ++index) {
        contacts.append(friendOf(QString::number(index)));
    }
    return contacts;
}

QStringList uidsOf(const QList<KivContact>& contacts) {
    QStringList uids;
    for (const KivContact& contact : contacts) {
        uids.append(contact.uid);
    }
    return uids;
}

const QList<KivGroup> kGroups{{.groupid = u"g1"_s, .name = u"产品组"_s}, {.groupid = u"g2"_s, .name = u"运营组"_s}};

TEST(ForwardSelection, TakesExactlyTheLimitAndRefusesOneMoreWithoutChangingAnything) {
    ForwardSelection selection(friends(999), kGroups);
    EXPECT_TRUE(selection.selectAllContacts());
    EXPECT_TRUE(selection.toggleGroup(u"g1"_s));
    EXPECT_EQ(selection.targetCount(), 1000);

    EXPECT_FALSE(selection.toggleGroup(u"g2"_s));
    EXPECT_FALSE(selection.selectAllGroups());
    EXPECT_FALSE(selection.selectAllContacts(true));
    EXPECT_FALSE(selection.isGroupChosen(u"g2"_s));
    EXPECT_EQ(selection.targetCount(), 1000);

    // Leaving needs no room.
    EXPECT_TRUE(selection.toggleContact(u"1"_s));
    EXPECT_TRUE(selection.toggleGroup(u"g2"_s));
    EXPECT_EQ(selection.targetCount(), 1000);
}

TEST(ForwardSelection, AFriendReachedThroughALabelCountsOnceAndStaysUntilNothingCoversIt) {
    QList<KivContact> contacts{friendOf(u"1"_s, {u"7"_s}), friendOf(u"2"_s), friendOf(u" 3 "_s)};
    ForwardSelection selection(contacts, {});
    selection.setLabels({{.id = u"7"_s, .name = u"项目组"_s, .contacts = {friendOf(u"2"_s)}}}, {});

    EXPECT_TRUE(selection.toggleFriendLabel(u"7"_s));
    EXPECT_TRUE(selection.isChosenOnlyThroughLabel(u"1"_s));
    EXPECT_TRUE(selection.isChosenOnlyThroughLabel(u"2"_s));
    EXPECT_EQ(selection.targetCount(), 2);

    // A tap on a friend chosen through a label makes the choice direct; a second tap undoes only that.
    EXPECT_TRUE(selection.toggleContact(u"2"_s));
    EXPECT_FALSE(selection.isChosenOnlyThroughLabel(u"2"_s));
    EXPECT_EQ(selection.targetCount(), 2);
    EXPECT_TRUE(selection.toggleContact(u"2"_s));
    EXPECT_TRUE(selection.isContactChosen(u"2"_s));
    EXPECT_TRUE(selection.toggleFriendLabel(u"7"_s));
    EXPECT_FALSE(selection.isContactChosen(u"2"_s));

    // Blanks around an id change nothing.
    EXPECT_TRUE(selection.toggleContact(u"3"_s));
    EXPECT_TRUE(selection.isContactChosen(u" 3"_s));
    EXPECT_TRUE(selection.toggleGroup(u" g1"_s));
    EXPECT_TRUE(selection.toggleGroup(u"g1 "_s));
    EXPECT_FALSE(selection.isGroupChosen(u"g1"_s));
    EXPECT_EQ(selection.targetCount(), 1);
}

TEST(ForwardSelection, TakesTheMembersOfGroupEntriesOnlyWithinTheLimit) {
    ForwardSelection selection(friends(600), {});
    selection.setLabels({}, {{.id = u"g1"_s, .name = u"产品组"_s}, {.id = u"g2"_s, .name = u"运营组"_s}});
    ASSERT_TRUE(selection.selectAllContacts());

    EXPECT_THAT(selection.groupFriendLabelsToggled(u"g2"_s), ::testing::Optional(ElementsAre("g2")));
    EXPECT_FALSE(selection.chooseGroupFriendLabels({u"g2"_s}, friends(402, 600)));
    EXPECT_FALSE(selection.isGroupFriendLabelChosen(u"g2"_s));
    EXPECT_EQ(selection.targetCount(), 600);

    // Members who are chosen already cost nothing; one who is new, one.
    EXPECT_TRUE(selection.chooseGroupFriendLabels({u"g2"_s}, friends(401, 600)));
    EXPECT_EQ(selection.targetCount(), 1000);
    EXPECT_TRUE(selection.isChosenOnlyThroughLabel(u"1000"_s));
    EXPECT_THAT(selection.groupFriendLabelsToggled(u"g1"_s), ::testing::Optional(ElementsAre("g1", "g2")));

    EXPECT_TRUE(selection.chooseGroupFriendLabels({}, {}));
    EXPECT_FALSE(selection.isContactChosen(u"1000"_s));
    EXPECT_EQ(selection.targetCount(), 600);
}

TEST(ForwardSelection, SendsEachKnownFriendOnceDirectChoicesFirst) {
    ForwardSelection selection({friendOf(u"1"_s), friendOf(u"2"_s, {u"7"_s}), friendOf(u"3"_s)}, kGroups);
    selection.setLabels({{.id = u"7"_s, .contacts = {friendOf(u"2"_s), friendOf(u"9"_s)}}}, {});
    selection.toggleContact(u"3"_s);
    selection.toggleContact(u"404"_s);
    selection.toggleContact(u"1"_s);
    selection.toggleFriendLabel(u"7"_s);
    selection.toggleGroup(u"g2"_s);
    selection.toggleGroup(u"g1"_s);

    EXPECT_THAT(uidsOf(selection.friendsToSend()), ElementsAre("3", "1", "2", "9"));
    ASSERT_EQ(selection.groupsToSend().size(), 2);
    EXPECT_EQ(selection.groupsToSend().first().groupid, "g1");

    selection.clear();
    EXPECT_EQ(selection.targetCount(), 0);
    EXPECT_TRUE(selection.friendsToSend().isEmpty());
}

} // namespace
} // namespace quorvia::testing
