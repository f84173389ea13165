#include "features/chat/controller/controller_fixture.h"

#include <optional>

namespace quorvia::testing {
namespace {

class List : public ControllerTest {
protected:
    QStringList names() const {
        QStringList names;
        for (const KivChat& entry : app->chats()) {
            names.append(entry.name());
        }
        return names;
    }

    void loadMore() {
        app->loadMoreConversations();
        waitUntil([this] { return !app->loadingMoreConversations() && !app->refreshing(); });
    }
};

TEST_F(List, PagesThroughALongListAndStartsOverWhenItChanges) {
    const QList<Id> people = chat.addConversations(me, 130);
    chat.say(people.last(), toUser(me), "未读");
    chat.state.link(me, toUser(people.last())).activeAt = 1;
    app.start();
    const qsizetype pageSize = app->chats().size();
    EXPECT_LT(pageSize, 130);
    EXPECT_EQ(app->conversationTotal(), 130);
    EXPECT_EQ(app->totalUnread(), 1);

    chat.state.touch(me);
    loadMore();
    EXPECT_THAT(app->chats(), SizeIs(pageSize));
    while (app->canLoadMoreConversations()) {
        loadMore();
    }
    EXPECT_THAT(app->chats(), SizeIs(130));
    EXPECT_EQ(app->totalUnread(), 1);
}

TEST_F(List, LoadsTheWholeListFromAServerWithoutPages) {
    chat.addConversations(me, 70);
    server.script("/recovery/conversations").reply(Reply::notFound()).always();
    app.start();
    await(app->refresh());
    EXPECT_THAT(app->chats(), SizeIs(70));
    EXPECT_THAT(app->contacts(), SizeIs(71));
    EXPECT_FALSE(app->canLoadMoreConversations());
    EXPECT_EQ(app->error(), std::nullopt);
    EXPECT_EQ(server.count("/recovery/conversations"), 1);
}

TEST_F(List, ARefreshKeepsTheDirectoryAndARestartLoadsItAgain) {
    app.start();
    await(app->ensureHomeDirectoryLoaded());
    chat.say(peer, toUser(me), "你好");
    await(app->refresh());
    EXPECT_THAT(app->contacts(), SizeIs(1));

    app.restart();
    app.start();
    await(app->ensureHomeDirectoryLoaded());
    EXPECT_THAT(app->contacts(), SizeIs(1));
}

TEST_F(List, PinningAndMutingKeepWhatArrivedMeanwhile) {
    const Id other = chat.addFriend(me, "苏晴");
    chat.say(peer, toUser(me), "旧");
    app.start();
    const KivChat before = app.chatWith(toUser(peer));
    chat.say(peer, toUser(me), "新");
    clock.advance(2s);
    chat.say(other, toUser(me), "更新");
    deliverBatch();
    EXPECT_THAT(names(), ElementsAre("苏晴", "陈远"));
    EXPECT_EQ(app->totalUnread(), 3);

    await(app->setChatPinned(before, true));
    await(app->setChatMuted(before, true));
    EXPECT_THAT(names(), ElementsAre("陈远", "苏晴"));
    EXPECT_TRUE(chatIsPinned(app->chats().first()));
    EXPECT_EQ(app->chats().first().lastMessage(), "新");
    EXPECT_EQ(app->chats().first().unread(), 2);
    EXPECT_EQ(app->totalUnread(), 1);

    server.script("*").reply(Reply::fail("操作失败"));
    awaitFailure(app->setChatPinned(before, false));
    EXPECT_TRUE(chatIsPinned(app->chats().first()));
}

TEST_F(List, DeletedHistoryStaysDeleted) {
    chat.sayMany(peer, toUser(me), 3);
    app.start();
    app.open(toUser(peer));
    const KivChat open = *app->activeChat();
    await(app->deleteChatSession(open, true));
    EXPECT_THAT(app->chats(), IsEmpty());
    EXPECT_THAT(app->messages(), IsEmpty());
    app.close();
    EXPECT_THAT(await(app->repository()->messageCache().cachedMessages(open, text(me))), IsEmpty());
}

TEST_F(List, CountsABurstExactlyAndAgreesWithTheServerAfterARestart) {
    const Id quiet = chat.addFriend(me, "苏晴");
    const Id stranger = chat.addFriend(me, "周宁");
    standin::chat::Group& group = chat.addGroup(peer, {me});
    chat.say(peer, toUser(me), "一");
    chat.say(quiet, toUser(me), "一");
    config.turn("isOpenUpdateGroupNameNotify", false);
    app.start();
    await(app->setChatMuted(app.chatWith(toUser(quiet)), true));

    for (const Id sender : {peer, quiet, stranger}) {
        clock.advance(2s);
        chat.sayMany(sender, toUser(me), 20);
    }
    clock.advance(2s);
    chat.sayMany(peer, toGroup(group.id), 5);
    chat.messenger.post(peer, toGroup(group.id), {.type = standin::ContentType::HiddenPayload, .content = "{}"});
    receive(607, {{"groupid", group.id}, {"mid", 1}, {"c", "改名"}, {"sysmsgkey", "updateName"}});
    deliverBatch();

    const QStringList order{"项目组", "周宁", "苏晴", "陈远"};
    EXPECT_EQ(names(), order);
    EXPECT_EQ(app->totalUnread(), 21 + 20 + 5);
    EXPECT_EQ(app.chatWith(toUser(quiet)).unread(), 21);
    EXPECT_EQ(app->chats().first().lastMessage(), "消息 5");

    app.restart();
    app.start();
    EXPECT_EQ(names(), order);
    EXPECT_EQ(app->totalUnread(), 46);
    app.open(toUser(stranger));
    EXPECT_EQ(app->totalUnread(), 26);
}

TEST_F(List, ShowsTheFirstMessageAtOnceAndTheRestTogether) {
    chat.addConversations(me, 1);
    app.start();
    int changes = 0;
    QObject::connect(app.controller.get(), &ChatController::changed, [&changes] { ++changes; });
    const QList<KivChat> handedOut = app->chats();
    for (int link = 1; link <= 120; ++link) {
        receive(603, {{"chatlinkid", link}, {"mid", link}, {"uid", link}, {"c", "你好"}});
    }
    EXPECT_EQ(app->totalUnread(), 1);
    clock.advance(120ms);
    EXPECT_EQ(app->totalUnread(), 120);
    EXPECT_EQ(changes, 2);
    EXPECT_THAT(handedOut, SizeIs(1));
}

TEST_F(List, AFriendRequestRaisesTheBadge) {
    chat.addConversations(me, 1);
    app.start();
    chat.friends.request(chat.addUser("周宁"), me, "你好");
    app.roundTrip();
    EXPECT_EQ(app->friendApplyCount(), 1);
}

} // namespace

} // namespace quorvia::testing
