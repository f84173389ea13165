/*
 * Runs a started client against a scripted server and a clock that the tests move, and follows
 * friend requests, search limits, friend deletion, peer settings and reports from one to the
 * other. Further devices of the same or another user connect to the same server, so a test can
 * compare what two windows know. Answers are held back or made to fail by path, which fixes the
 * order in which a push and a reply reach the client. Most checks read the client's state, some
 * the server's request counts or its records.
 */
#include "controller_fixture.h"

namespace quorvia::testing {
namespace {

class FriendsTest : public ControllerTest {
protected:
    FriendsTest() { app.start(); }

    // The client learns of the new value through loadClientSwitches(), so both steps belong
    // together. A value stays in force for the rest of the test.
    void setSwitch(const QString& name, int value) {
        config.switches[name] = value;
        await(app->loadClientSwitches());
    }
};

TEST_F(FriendsTest, AStrangerIsFoundAskedAndAccepts) {
    ChatDevice other{server, clock, chat.addUser("周宁")};
    other.start();
    const QList<KivContact> found = await(app->searchUsers(" 周宁 "));
    ASSERT_THAT(found, SizeIs(1));
    await(app->applyFriend(found.first(), {.greeting = "你好"}));

    const QList<KivFriendApply> requests = await(other->friendApplications());
    ASSERT_THAT(requests, SizeIs(1));
    await(other->acceptFriendApply(requests.first().id, ""));
    // The count follows the server's. The request's own push may come after the acceptance has returned; the count
    // it raised is then set right by the background refresh that the push asks for, a few seconds later.
    clock.advanceUntil([&] {
        other.roundTrip();
        return other->friendApplyCount() == 0;
    });
    EXPECT_THAT(await(other->friendApplications()), IsEmpty());
    EXPECT_TRUE(await(app->isFriendAuthoritatively(text(other.uid))));

    // The contact was found before the two were friends, and it still opens the conversation.
    await(app->openContact(found.first()));
    EXPECT_EQ(app->activeChat()->peerUid(), text(other.uid));
}

// Requests answered in another window of the user lower only that window's count, and an ignored one brings no push.
// The requests, once loaded, are the server's word on what still waits.
TEST_F(FriendsTest, TheCountFollowsTheRequestsOnceTheyAreLoaded) {
    chat.friends.request(chat.addUser("赵敏"), me, "");
    chat.friends.request(chat.addUser("韩雪"), me, "你好");
    // The second window starts after both requests were made, so its count of 2 comes with its
    // start and not from a push.
    ChatDevice second{server, clock, me};
    second.start();
    EXPECT_EQ(second->friendApplyCount(), 2);
    const QList<KivFriendApply> requests = await(app->friendApplications());
    ASSERT_THAT(requests, SizeIs(2));

    await(app->ignoreFriendApply(requests[0].id));
    second.roundTrip();
    int notified = 0;
    // Connected after the round trip, so that what the ignoring itself may have set off is not
    // taken for the notice that loading the requests must give.
    QObject::connect(second.controller.get(), &ChatController::changed, [&notified] { ++notified; });
    EXPECT_THAT(await(second->friendApplications()), SizeIs(1));
    EXPECT_EQ(second->friendApplyCount(), 1);
    EXPECT_GT(notified, 0);

    await(app->ignoreFriendApply(requests[1].id));
    EXPECT_THAT(await(second->friendApplications()), IsEmpty());
    EXPECT_EQ(second->friendApplyCount(), 0);
}

// The server may have read the requests before one that its push tells of while the answer is on its way, whether
// the answer is the list or the count of a refresh.
TEST_F(FriendsTest, ARequestPushedWhileTheRequestsAreReadIsCounted) {
    chat.friends.request(chat.addUser("赵敏"), me, "");
    app.roundTrip();
    // The held answer was made before the second request, so it lists one. Waiting until it is
    // held makes sure that the second request comes after the read.
    standin::Script& list = server.script("/chat/applyList.tio_x").hold();
    const Task<QList<KivFriendApply>> listed = app->friendApplications();
    waitUntil([&] { return list.waiting() == 1; });
    chat.friends.request(chat.addUser("韩雪"), me, "你好");
    app.roundTrip();
    EXPECT_EQ(app->friendApplyCount(), 2);
    list.release();
    EXPECT_THAT(await(listed), SizeIs(1));
    // The answer of one request must not lower the count to 1: the push that came meanwhile still
    // counts, which leaves 2.
    EXPECT_EQ(app->friendApplyCount(), 2);

    // Each push refreshes a client without conversations, and a refresh under way would be joined, not started.
    waitUntil([&] { return !app->refreshing(); });
    standin::Script& count = server.script("/chat/applyData.tio_x").hold();
    const Task<> refreshed = app->refresh();
    waitUntil([&] { return count.waiting() == 1; });
    chat.friends.request(chat.addUser("苏青"), me, "");
    app.roundTrip();
    // Released after the third push was handled, so the count that the refresh brings is older
    // than the push. Taken as it is, it would hide the third request.
    count.release();
    await(refreshed);
    EXPECT_EQ(app->friendApplyCount(), 3);
    EXPECT_THAT(await(app->friendApplications()), SizeIs(3));
    EXPECT_EQ(app->friendApplyCount(), 3);
}

TEST_F(FriendsTest, TheSwitchesLimitSearchesAndRequests) {
    struct Case {
        int type;
        QString keyword;
        QString refusal;
    };
    // The cases overwrite the same switch, and the last value, 3, stays in force after the loop.
    for (const auto& [type, keyword, refusal] : {Case{0, "周宁", "后台已关闭好友搜索功能"},
                                                 {2, "+86138", "当前仅允许使用 UID 搜索"},
                                                 {3, "138a", "当前仅允许使用手机号搜索"}}) {
        setSwitch("searchType", type);
        // The check beforehand and the search itself have to agree, or the user could start a
        // search that is then refused.
        EXPECT_FALSE(app->canSearchUsers(keyword));
        EXPECT_EQ(awaitFailure(app->searchUsers(keyword)).message(), refusal);
    }
    // The switch is still 3, which lets through the keyword that was refused under 2.
    EXPECT_TRUE(app->canSearchUsers("+86138"));

    setSwitch("isAllowAddFriend", 2);
    const KivContact plain = KivContact::fromJson(Json::object({{"uid", 5}, {"privileged", false}}));
    EXPECT_EQ(awaitFailure(app->applyFriend(plain, {})).message(),
              "普通账号添加好友已关闭，仅特权账号可以添加或被添加");
    chat.state.curfew.active = true;
    await(app->loadClientSwitches());
    // The switch for adding friends is still 2, yet the curfew's notice is the one told.
    EXPECT_EQ(awaitFailure(app->applyFriend({.uid = "5"}, {})).message(), chat.state.curfew.notice);
    // This test makes no request, so the notice also shows that the curfew is told rather than a
    // request that cannot be found.
    EXPECT_EQ(awaitFailure(app->acceptFriendApply("1", "")).message(), chat.state.curfew.notice);
}

TEST_F(FriendsTest, AFriendIsLabelledRenamedAndDeletedWithTheHistory) {
    // No conversation is open yet, so there is no peer to delete.
    EXPECT_EQ(awaitFailure(app->deleteActivePeer()).message(), "无法识别对方 UID");
    chat.say(peer, toUser(me), "你好");
    await(app->refresh());
    await(app->ensureHomeDirectoryLoaded());
    app.open(toUser(peer));
    // A copy, because activeChat() is empty once the peer is deleted and the later checks still
    // need the conversation.
    const KivChat conversation = *app->activeChat();

    const QString label = await(app->createFriendLabel("同学"));
    await(app->addActivePeerToLabel(label));
    EXPECT_THAT(await(app->labelFriends(label)), SizeIs(1));
    await(app->removeActivePeerFromLabel(label));
    EXPECT_THAT(await(app->labelFriends(label)), IsEmpty());

    // The remark is trimmed, and has to reach the open conversation, the conversation list and the
    // contacts alike.
    await(app->updateActivePeerRemark(" 老陈 "));
    EXPECT_EQ(app->activeChat()->name(), "老陈");
    EXPECT_EQ(app->chats().first().name(), "老陈");
    EXPECT_EQ(app->contacts().first().name, "老陈");

    await(app->deleteActivePeer());
    EXPECT_FALSE(app->activeChat());
    EXPECT_THAT(app->chats(), IsEmpty());
    EXPECT_THAT(app->contacts(), IsEmpty());
    EXPECT_FALSE(app->peerSettingsSnapshot(conversation));
    settle();
    EXPECT_THAT(await(app->repository()->messageCache().cachedMessages(conversation, text(me))), IsEmpty());
}

TEST_F(FriendsTest, PeerSettingsAreSharedKeptFreshAndSurviveFailures) {
    chat.state.mailbox(peer).peerNotice = "谨防诈骗";
    const KivChat conversation = app.chatWith(toUser(peer));
    // A failed online query must not cost the rest of the settings: the load below still has to
    // give a snapshot, whose time is read at once.
    server.script("/friend/isOnline").reply(Reply::fail("出错了"));
    app->openChat(conversation);
    const Instant loadedAt = await(app->preloadPeerSettings(conversation, true))->loadedAt;
    clock.advance(1s);
    await(app->preloadPeerSettings(conversation));
    // Opening the conversation, the forced load and the load one second later have asked for the
    // profile once between them.
    EXPECT_EQ(server.count("/user/info.tio_x"), 1);
    EXPECT_EQ(app->peerChatNotice(conversation), "谨防诈骗");

    // Set from loadedAt, so that the settings are exactly 120 seconds old, the age at which they
    // are asked for again.
    clock.setNow(loadedAt + 120s);
    server.script("/user/info.tio_x").reply(Reply::fail("出错了"));
    // The second request went out and failed, so the earlier settings are answered with their old
    // time. A new time would pass them off as fresh.
    EXPECT_EQ(await(app->preloadPeerSettings(conversation))->loadedAt, loadedAt);
    EXPECT_EQ(server.count("/user/info.tio_x"), 2);
}

TEST_F(FriendsTest, SettingsThatArriveAfterTheirPeerWasDeletedAreNotKept) {
    await(app->ensureHomeDirectoryLoaded());
    app.open(toUser(peer));
    const KivChat conversation = *app->activeChat();
    standin::Script& profile = server.script("/user/info.tio_x").hold();
    const Task<std::optional<KivPeerSettingsSnapshot>> load = app->preloadPeerSettings(conversation, true);
    // The deletion must come after the profile request has reached the server; otherwise nothing
    // would be under way for it to overtake.
    waitUntil([&] { return profile.waiting() == 1; });
    await(app->deleteActivePeer());

    profile.release();
    await(load);
    EXPECT_FALSE(app->peerSettingsSnapshot(conversation));
}

TEST_F(FriendsTest, AReportConsidersOnlyTheFirstNinePaths) {
    const KivChat conversation = app.chatWith(toUser(peer));
    EXPECT_EQ(awaitFailure(app->reportChat(conversation, " ")).message(), "请输入投诉原因");
    // Twelve paths with a blank second one. The first nine are taken and the blank is then
    // dropped, which leaves 8 images; dropping blanks first would leave 9.
    QStringList paths(12, newFile("proof.png", "picture"));
    paths[1] = " ";
    await(app->reportChat(conversation, " 骚扰 ", paths));
    ASSERT_THAT(chat.state.reports, SizeIs(1));
    EXPECT_EQ(chat.state.reports.first().reason, "骚扰");
    EXPECT_THAT(chat.state.reports.first().images, SizeIs(8));
}

} // namespace
} // namespace quorvia::testing
