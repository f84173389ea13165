#include "features/chat/controller/controller_fixture.h"
#include "features/chat/data/cache/message_cache.h"
#include "features/chat/data/controller/rules/delivery_state.h"
#include "features/chat/data/controller/state/store_write_behind.h"
#include "support/disk/sqlite_disk.h"

#include <cerrno>
#include <optional>

namespace quorvia::testing {
namespace {

using Actions = ControllerTest;

// Three clients share one server, two of them signed in as the user and one as the peer. The edit
// and the recall reach all three, while the delete takes 三 from the user's two clients alone, so
// the peer ends with four lines and the user with three.
TEST_F(Actions, ReachASecondDeviceAndThePeer) {
    ChatDevice second{server, clock, me};
    ChatDevice other{server, clock, peer};
    for (ChatDevice* device : {&app, &second, &other}) {
        device->start();
    }
    app.open(toUser(peer));
    second.open(toUser(peer));
    const KivMessage edited = app.say("一");
    const KivMessage recalled = app.say("二");
    const KivMessage deleted = app.say("三");
    app.say("四");
    // The peer has not opened the conversation yet. Without this check, a flag that was set from
    // the start would let the next one pass.
    EXPECT_NE(app->messages().last().raw()["readflag"], Json(1));

    // Opening the conversation on the peer's side is what marks the user's messages as read, and
    // the round trip brings that back to `app`.
    other.open(toUser(me));
    app.roundTrip();
    EXPECT_EQ(app->messages().last().raw()["readflag"], Json(1));
    other.close();

    // The spaces around the new text are trimmed on the way: " 壹 " is shown as "壹" on all three
    // clients.
    await(app->editTextMessage(edited, " 壹 "));
    await(app->recallMessage(recalled));
    await(app->deleteMessages({deleted}));
    await(app->reportMessage(edited, "广告"));
    second.roundTrip();
    other.roundTrip();
    // The client that made the recall says that the user did it. The user's second device shows
    // the general wording, the same as the peer's.
    EXPECT_THAT(app.texts(), ElementsAre("壹", "你撤回了一条消息", "四"));
    EXPECT_THAT(second.texts(), ElementsAre("壹", "消息已撤回", "四"));
    EXPECT_EQ(app->chats().first().lastMessage(), "四");
    EXPECT_THAT(chat.state.reports, SizeIs(1));

    other->openChat(other.chatWith(toUser(me)));
    settle();
    EXPECT_THAT(other.texts(), ElementsAre("壹", "消息已撤回", "三", "四"));
}

// Pages hold twenty messages here, so messages 1 and 2 stand on the older page. It is loaded once
// before the user goes offline and again afterwards, because the edit and the recall have to show
// on that page.
TEST_F(Actions, MadeWhileOfflineComeWithTheHistory) {
    const QList<Id> mids = chat.sayMany(peer, toUser(me), 25);
    // With this switch off a recalled message leaves no line at all. Message 2 therefore drops
    // out, and the 25 messages end as 24 lines: the edited first one and 3 to 25.
    config.turn("isOpenBackMsgNotify", false);
    app.start();
    app.open(toUser(peer));
    app->loadOlderMessages();
    waitUntil([&] { return !app->loadingOlderMessages(); });
    app.restart();
    // The server must have seen the user leave. Otherwise the edit and the recall would go out as
    // live packets, and the history would not be what brings them.
    waitUntil([&] { return !chat.isOnline(me); });
    chat.edit(peer, toUser(me), mids[0], "改过");
    chat.recall(peer, toUser(me), mids[1]);

    app.start();
    app.open(toUser(peer));
    app->loadOlderMessages();
    settle();
    EXPECT_EQ(app.texts(), QStringList{"改过"} + numbered(3, 25));
}

TEST_F(Actions, MadeWhileOfflineReachAStoredMessageThatTheDiskFirstRefused) {
    const QString database = testPath("full-disk.db");
    const QList<Id> mids = chat.sayMany(peer, toUser(me), 20);
    app.restartWithDatabase(database);
    app.start();
    app.open(toUser(peer));
    // By now messages 1 to 20 have been shown from a client that works on this database, which is
    // how message 1 comes to be stored.
    app.close();
    app.restartWithDatabase(database);
    waitUntil([&] { return !chat.isOnline(me); });
    // The edited message is stored, but no longer on the newest page.
    chat.edit(peer, toUser(me), mids[0], "改过");
    // Five more messages move the newest page of twenty from 1–20 to 6–25, which leaves the edited
    // message 1 outside it.
    for (const QString& line : numbered(21, 25)) {
        chat.say(peer, toUser(me), line);
    }

    // The page that names the edit comes while the disk is full; once there is room, a later page is stored.
    std::optional<FailingWrites> full(std::in_place, ENOSPC);
    app.restartWithDatabase(database);
    app.start();
    app.open(toUser(peer));
    ASSERT_EQ(app.texts(), numbered(6, 25));
    full.reset();
    // The disk refused the page that named the edit, so this second request has to bring the edit
    // again. If the client took the first page as stored, message 1 would keep its old text.
    app->retryActiveHistory();
    app.roundTrip();
    settle();

    app.close();
    app.open(toUser(peer));
    // Each turn waits for its page to finish before it asks whether an older one is left. The loop
    // ends at message 1, the one under test.
    while (app->canLoadOlderMessages()) {
        app->loadOlderMessages();
        waitUntil([&] { return !app->loadingOlderMessages(); });
    }
    EXPECT_EQ(app.texts(), QStringList{"改过"} + numbered(2, 25));
}

// The conversation stays closed during the edit, so the list entry alone has to tell that the
// edited message is not the newest. Opening it afterwards shows that the edit did arrive and was
// not merely ignored.
TEST_F(Actions, AnEditOfAnOlderMessageNeverBecomesTheSummary) {
    const Id older = chat.say(peer, toUser(me), "旧的");
    app.start();
    chat.say(peer, toUser(me), "新的");
    deliverBatch();
    ASSERT_EQ(app->chats().first().lastMessage(), "新的");

    chat.edit(peer, toUser(me), older, "改过");
    deliverBatch();
    EXPECT_EQ(app->chats().first().lastMessage(), "新的");
    app.open(toUser(peer));
    EXPECT_THAT(app.texts(), ElementsAre("改过", "新的"));
}

TEST_F(Actions, ADeleteElsewhereLeavesTheOpenConversationAlone) {
    const Id other = chat.addFriend(me, "苏晴");
    const Id shown = chat.say(peer, toUser(me), "留着");
    app.start();
    const Id gone = chat.say(other, toUser(me), "删掉");
    deliverBatch();
    app.open(toUser(peer));
    // The packet names the link of the other conversation but lists the ids of both messages,
    // parted by a full-width comma. The link decides: `gone` leaves the store, while `shown` stays
    // in the open conversation although its id is listed.
    receive(700,
            {{"oper", 1}, {"chatlinkid", chat.linkId(me, toUser(other))}, {"mids", text(shown) + "，" + text(gone)}});
    EXPECT_THAT(app.texts(), ElementsAre("留着"));
    EXPECT_THAT(await(app->repository()->messageCache().cachedMessages(app.chatWith(toUser(other)), text(me))),
                IsEmpty());
}

TEST_F(Actions, SyncRecordsDeleteAndClear) {
    const QList<Id> mids = chat.sayMany(peer, toUser(me), 2);
    app.start();
    app.open(toUser(peer));
    // The payload is nested text: `bizdata` is JSON encoded as a string inside the record, and
    // `data` is the encoded list of records, so the client has two inner strings to parse.
    const Json record =
        Json::object({{"biztype", 2}, {"syntype", 4}, {"bizdata", Json::object({{"id", mids[0]}}).encode()}});
    receive(911, {{"data", Json::object({{"records", Json::array({record})}}).encode()}});
    // The record leaves a recall notice in the place of message 1 instead of taking the line away.
    EXPECT_THAT(app.texts(), ElementsAre("消息已撤回", "消息 2"));

    chat.messenger.clear({.uid = me}, toUser(peer));
    app.roundTrip();
    EXPECT_THAT(app->messages(), IsEmpty());
    // The state has to say that the history is loaded and empty, which an empty list alone would
    // not tell from one that is still loading.
    EXPECT_EQ(app->historyState(), ChatHistoryViewState::loadedEmpty);
}

// The user is a manager in a group that the peer owns, with one plain member. That gives one
// message above the user's role, one below it and one of the user's own, and each meets a
// different rule.
TEST_F(Actions, RecallFollowsRolesTheLimitAndTheSwitch) {
    const Id member = chat.addUser("周宁");
    standin::chat::Group& group = chat.addGroup(peer, {me, member});
    group.members[me].role = standin::chat::Role::Manager;
    chat.say(peer, toGroup(group.id), "群主的");
    chat.say(member, toGroup(group.id), "成员的");
    app.start();
    app.open(toGroup(group.id));
    const QList<KivMessage> others = app->messages();
    const KivMessage own = app.say("我的");

    EXPECT_EQ(awaitFailure(app->recallMessage(others[0])).message(), "没有权限撤回该消息");
    // Replacing the raw data with an empty object takes the role information from the message. The
    // immediate check then has to refuse, while the one for the desktop menu is a task that can
    // find the answer out and allows the recall.
    const KivMessage roleless = others[1].copyWith(Json::object());
    EXPECT_FALSE(app->canRecallMessageAsCurrentUser(roleless));
    EXPECT_TRUE(await(app->canRecallMessageAsCurrentUserForDesktopMenu(roleless)));
    await(app->recallMessage(others[1]));
    EXPECT_TRUE(app->messages()[1].recalled());

    // The limit is two minutes: a recall is still allowed after 119 seconds and refused at 120.
    clock.setNow(clock.now() + 119s);
    EXPECT_TRUE(app->canRecallMessage(own));
    clock.setNow(clock.now() + 1s);
    EXPECT_EQ(awaitFailure(app->recallMessage(own)).message(), "已超过消息撤回时限");
    // The message is past its limit as well, yet the error now names the switch, so the switch is
    // checked before the time.
    config.turn("isOpenBackMsg", false);
    EXPECT_EQ(awaitFailure(app->recallMessage(own)).message(), "后台已关闭消息撤回功能");
}

TEST_F(Actions, ARecallGoesToTheConversationItBeganInThoughAnotherOpensMeanwhile) {
    const Id group = chat.addGroup(peer, {me}).id;
    chat.say(peer, toUser(me), "单聊的");
    app.start();
    app.open(toGroup(group));
    const KivMessage own = app.say("我的");
    // A recall reads the switches again first.
    standin::Script& switches = server.script("*").hold();
    const Task<> recall = app->recallMessage(own);
    // The conversation must change while the recall is suspended. Once a request waits at the
    // server, the recall has begun but cannot go on until `release`.
    waitUntil([&] { return switches.waiting() == 1; });
    app.open(toUser(peer));
    switches.release();
    await(recall);

    // The newest message of both conversations is checked at the server. A recall that took its
    // target from whichever conversation is open would go to the peer's.
    EXPECT_TRUE(chat.messages(me, toGroup(group)).last().recalled);
    EXPECT_FALSE(chat.messages(me, toUser(peer)).last().recalled);
    EXPECT_THAT(app.texts(), ElementsAre("单聊的"));
    // The stored copy of the group's history shows the recall.
    const QList<KivMessage> stored =
        await(app->repository()->messageCache().cachedMessages(app.chatWith(toGroup(group)), app->currentUserId()));
    // `last` may not be called on an empty list, so the test stops here if nothing was stored.
    ASSERT_FALSE(stored.isEmpty());
    EXPECT_TRUE(stored.last().recalled());
}

// The clear is made before the three messages have been delivered as a batch. If it removed just
// the rows already stored, the waiting messages would be written after it and come back.
TEST_F(Actions, AClearTakesTheMessagesThatStillWaitToBeStored) {
    app.start();
    chat.sayMany(peer, toUser(me), 3);
    chat.messenger.clear({.uid = me}, toUser(peer));
    deliverBatch();
    settle();
    EXPECT_THAT(await(app->repository()->messageCache().cachedMessages(app.chatWith(toUser(peer)), text(me))),
                IsEmpty());
}

/// A recall of a conversation's last message leaves the notice that the chat shows for it as the summary.
struct RecallCase {
    const char* name;
    /// The recall comes while this conversation is open; none keeps every conversation closed.
    bool opensPeer = false;
    /// Where the message "说错了" is written, and by whom.
    bool inGroup = false;
    // Needs `opensPeer` too, because `app.say` writes into the open conversation.
    bool byTheUser = false;
    /// It is the first message of a friend whose conversation the list does not hold yet.
    bool inNewConversation = false;
    /// Another message after it, which makes it an older one.
    bool followedByAnother = false;
    // A recalled message then leaves no notice. The open conversation falls back to the line
    // before it, "早", while a closed one has an empty summary until its history is loaded.
    bool noticesHidden = false;
    QString summary;
};

// GoogleTest finds this overload by the argument's type and prints the case by its name instead of
// by its bytes.
void PrintTo(const RecallCase& test, std::ostream* out) {
    *out << test.name;
}

// Starts the client with one message from the peer and one in a group already sent, so both
// conversations are in the list. The newcomer is a friend who has written nothing, which is why
// that conversation is still missing from it.
class Recalls : public ControllerTest, public ::testing::WithParamInterface<RecallCase> {
protected:
    Recalls() {
        config.turn("isOpenBackMsgNotify", !GetParam().noticesHidden);
        chat.say(peer, toUser(me), "早");
        chat.say(peer, toGroup(group.id), "大家好");
        app.start();
    }

    // Finds the list entry by its link id, which for a group is the group's id behind a minus:
    // group 77 has the link "-77". Without such an entry it returns a default KivChat, so the
    // caller needs no check of its own.
    [[nodiscard]] KivChat entryOf(standin::chat::Target target) const {
        const QString link = target.isGroup ? "-" + text(target.id) : chat.linkId(me, target);
        const auto found = std::ranges::find(app->chats(), link, &KivChat::chatlinkid);
        return found == app->chats().end() ? KivChat() : *found;
    }

    // Returns the whole home snapshot as text, so that a search finds the recalled words in
    // whatever field they were left. Without a stored snapshot the text is empty.
    [[nodiscard]] QString storedSnapshot() {
        const std::optional<ChatHomeSnapshot> snapshot =
            await(app->repository()->homeCache().cachedHomeSnapshot(text(me)));
        return snapshot ? snapshot->encode(text(me)) : QString();
    }

    // Members are initialized before the constructor's body runs, so the group exists when the
    // body writes into it.
    standin::chat::Group& group = chat.addGroup(peer, {me});
    const Id newcomer = chat.addFriend(me, "周宁");
};

TEST_P(Recalls, LeaveTheNoticeAsTheSummary) {
    const RecallCase& test = GetParam();
    const standin::chat::Target target = test.inGroup ? toGroup(group.id) : toUser(me);
    const Id sender = test.inNewConversation ? newcomer : peer;
    // The two ends of a one-to-one conversation name it differently: the sender writes to the
    // user, while the user's list holds it under the sender. For a group both names are the same.
    const standin::chat::Target shown = test.inGroup ? toGroup(group.id) : toUser(sender);
    if (test.opensPeer) {
        app.open(shown);
    }
    std::optional<KivMessage> own;
    Id mid = 0;
    if (test.byTheUser) {
        own = app.say("说错了");
        mid = own->mid()->toLongLong();
    } else {
        mid = chat.say(sender, target, "说错了");
    }
    if (test.followedByAnother) {
        chat.say(sender, target, "这句才对");
    }
    deliverBatch();
    // The text must have become the summary first. Otherwise the check after the recall could pass
    // without the recall having changed anything.
    ASSERT_EQ(entryOf(shown).lastMessage(), test.followedByAnother ? "这句才对" : "说错了");

    if (own) {
        await(app->recallMessage(*own));
    } else {
        chat.recall(sender, target, mid);
    }
    app.roundTrip();
    deliverBatch();

    EXPECT_EQ(entryOf(shown).lastMessage(), test.summary);
    // With another message after it the recalled one is not the last line, so its notice is not
    // compared here.
    if (test.opensPeer && !test.followedByAnother) {
        EXPECT_EQ(app.texts().last(), test.summary);
    }
    if (!test.followedByAnother) {
        // The summary can be right while another field of an entry still holds the recalled words,
        // so the stored form of every entry is searched as well as the snapshot.
        for (const KivChat& entry : app->chats()) {
            EXPECT_FALSE(entry.toStoredJson().encode().contains("说错了")) << entry.name().toStdString();
        }
        EXPECT_FALSE(storedSnapshot().contains("说错了"));

        // The history says the same once it answers.
        if (test.opensPeer) {
            app.close();
        }
        app.open(shown);
        // The entry is compared with the line that is shown, not with `summary`, because the two
        // can differ by now. In the closed case without notices the summary was empty, and the
        // loaded history turns it into "早".
        EXPECT_EQ(entryOf(shown).lastMessage(), app.texts().last());
    }
}

// Flags that a case does not name stay false. `name` becomes the end of the test's name, as in
// Actions/Recalls.LeaveTheNoticeAsTheSummary/ByTheUser, so it has to be unique and may hold just
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Actions, Recalls,
    ::testing::Values(
        RecallCase{.name = "ByThePeerInAClosedConversation", .summary = "消息已撤回"},
        RecallCase{.name = "ByThePeerInTheOpenConversation", .opensPeer = true, .summary = "消息已撤回"},
        RecallCase{.name = "ByTheUser", .opensPeer = true, .byTheUser = true, .summary = "你撤回了一条消息"},
        RecallCase{.name = "ByAMemberOfAGroup", .inGroup = true, .summary = "消息已撤回"},
        RecallCase{
            .name = "OfTheMessageThatBroughtTheConversation", .inNewConversation = true, .summary = "消息已撤回"},
        RecallCase{.name = "OfAnOlderMessage", .followedByAnother = true, .summary = "这句才对"},
        RecallCase{.name = "WithoutNoticesInAClosedConversation", .noticesHidden = true, .summary = ""},
        RecallCase{
            .name = "WithoutNoticesInTheOpenConversation", .opensPeer = true, .noticesHidden = true, .summary = "早"},
        RecallCase{.name = "OfAnOlderMessageInTheOpenConversation",
                   .opensPeer = true,
                   .followedByAnother = true,
                   .summary = "这句才对"}),
    [](const ::testing::TestParamInfo<RecallCase>& info) { return std::string(info.param.name); });

/// A clear of the history made on the user's other device, which never knew the texts that this one has yet to send.
struct SyncedClearCase {
    const char* name;
    /// The conversation stays open while the clear comes.
    bool open = false;
    /// The text is still on its way when the clear comes, and fails only after it.
    bool underWay = false;
    /// The store refuses every write from before the text fails until after the clear.
    bool diskFull = false;
};

void PrintTo(const SyncedClearCase& test, std::ostream* out) {
    *out << test.name;
}

class SyncedClears : public ControllerTest, public ::testing::WithParamInterface<SyncedClearCase> {};

// The clear may take the two messages from the server but must leave the text that the server did
// not get, both in the open conversation and in the store. The text is still marked as failed
// after the conversation is opened again, so the user can tell that it was not sent.
TEST_P(SyncedClears, SpareTheTextsThatNeverReachedTheServer) {
    const SyncedClearCase& test = GetParam();
    chat.sayMany(peer, toUser(me), 2);
    app.start();
    app.open(toUser(peer));
    std::optional<FailingWrites> full;
    if (test.diskFull) {
        full.emplace(ENOSPC);
    }
    // The gateway gives no answer to sends from here on, so the text stays under way until its
    // fifteen seconds are over.
    chat.gateway.ignored = {Command::SendToPeer};
    app.say("没发出");
    if (!test.underWay) {
        clock.advance(15s);
        ASSERT_TRUE(messageSendFailed(app->messages().last()));
    }
    if (!test.open) {
        app.close();
    }

    chat.messenger.clear({.uid = me}, toUser(peer));
    app.roundTrip();
    // A text that was still under way fails here, after the clear. In the other cases it had
    // failed before.
    clock.advance(15s);
    settle();
    if (test.open) {
        EXPECT_EQ(app.texts(), QStringList{"没发出"});
    }
    full.reset();
    // Writes that the disk refused are tried again after this interval. Without moving the clock
    // past it, the store would be read before the full-disk case has caught up.
    clock.advance(StoreWriteBehind::kWriteRetry);
    settle();

    const QList<KivMessage> stored =
        await(app->repository()->messageCache().cachedMessages(app.chatWith(toUser(peer)), text(me)));
    // Exactly one row may be left: the two messages of the history are gone and the failed text is
    // there once.
    ASSERT_THAT(stored, SizeIs(1));
    EXPECT_EQ(stored.first().text(), "没发出");
    EXPECT_TRUE(messageSendFailed(stored.first()));
    if (test.open) {
        app.close();
    }
    app.open(toUser(peer));
    EXPECT_EQ(app.texts(), QStringList{"没发出"});
    EXPECT_TRUE(messageSendFailed(app->messages().last()));
}

// Four cases combine a closed or open conversation with a text that has failed or is under way.
// The fifth repeats the closed, failed one with a disk that refuses writes.
INSTANTIATE_TEST_SUITE_P(
    Actions, SyncedClears,
    ::testing::Values(SyncedClearCase{.name = "FailedInAClosedConversation"},
                      SyncedClearCase{.name = "UnderWayInAClosedConversation", .underWay = true},
                      SyncedClearCase{.name = "FailedInTheOpenConversation", .open = true},
                      SyncedClearCase{.name = "UnderWayInTheOpenConversation", .open = true, .underWay = true},
                      SyncedClearCase{.name = "RefusedByAFullDiskInAClosedConversation", .diskFull = true}),
    [](const ::testing::TestParamInfo<SyncedClearCase>& info) { return std::string(info.param.name); });

// The clear came while the disk was full, so the store still holds the history and its state when the conversation is
// opened again: the list and the newest page that it asks for are those of a store that took the clear.
TEST_F(Actions, AClearMadeElsewhereThatTheStoreRefusedIsOpenedAsIfTaken) {
    SqliteDisk disk;
    const QList<Id> mids = chat.sayMany(peer, toUser(me), 3);
    chat.edit(peer, toUser(me), mids[0], "改过");
    restartOverAStore(testPath("full-disk.db"), toUser(peer));
    chat.gateway.ignored = {Command::SendToPeer};
    app.say("没发出");
    clock.advance(15s);
    ASSERT_TRUE(messageSendFailed(app->messages().last()));
    app.close();
    // The failed text has to reach the store before the writes begin to fail, so that the clear is
    // what the disk refuses.
    settle();
    disk.failWrites(ENOSPC);
    chat.messenger.clear({.uid = me}, toUser(peer));
    app.roundTrip();
    settle();

    // Counted before the conversation is opened, so that exactly one more request afterwards is
    // known to be the one that this opening sent.
    const qsizetype asked = chat.gateway.received(me, Command::AskPeerHistory).size();
    app.open(toUser(peer));
    EXPECT_EQ(app.texts(), QStringList{"没发出"});
    const QList<standin::chat::Packet> requests = chat.gateway.received(me, Command::AskPeerHistory);
    ASSERT_THAT(requests, SizeIs(asked + 1));
    // As a store that holds no state of the conversation asks.
    EXPECT_FALSE(requests.last().body.contains("knownrevision")) << requests.last().text().toStdString();
    EXPECT_FALSE(requests.last().body.contains("cacheepoch")) << requests.last().text().toStdString();
}

} // namespace

} // namespace quorvia::testing
