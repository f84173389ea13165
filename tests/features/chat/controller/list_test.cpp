/*
 * Checks how the conversation list of the controller under test behaves: paging, unread totals,
 * order, pinning, deletion, and the effect of the user's own messages. The tests change the
 * server's side through `chat` or `server`, or push a raw event with `receive`, then let it reach
 * the window held by `app` and compare what the list shows. New messages may be held back for a
 * batch, so many tests advance `clock` or call `deliverBatch` before they look. Two parameterized
 * suites at the end take their steps from tables: one for summaries and counts, one for the name
 * and picture of an entry that is new to the list.
 */
#include "features/chat/controller/controller_fixture.h"

#include <functional>
#include <map>
#include <optional>
#include <utility>

namespace quorvia::testing {
namespace {

// Fixture for the tests that look at the list as a whole. It sets up nothing beyond the base
// fixture, so each test decides what exists on the server before `app.start()` reads it.
class List : public ControllerTest {
protected:
    // Returns the names in the order in which the list shows them, so that comparing the result
    // checks the sorting as well as the names.
    QStringList names() const {
        QStringList names;
        for (const KivChat& entry : app->chats()) {
            names.append(entry.name());
        }
        return names;
    }

    // Waits for two flags because asking for more may end in a refresh instead of a further page:
    // when the list has changed on the server, it is read again from the start. Waiting for the
    // first flag alone could return in the middle of that refresh.
    void loadMore() {
        app->loadMoreConversations();
        waitUntil([this] { return !app->loadingMoreConversations() && !app->refreshing(); });
    }
};

TEST_F(List, PagesThroughALongListAndStartsOverWhenItChanges) {
    const QList<Id> people = chat.addConversations(me, 130);
    chat.say(people.last(), toUser(me), "未读");
    // Makes this conversation the oldest, so it falls outside the first page. It is set after the
    // message is sent, so that sending cannot move the conversation back up. The total of 1 below
    // therefore counts an unread message whose entry is not loaded yet.
    chat.state.link(me, toUser(people.last())).activeAt = 1;
    app.start();
    // The page size is taken from what the first load returned, so the test holds for any size
    // below 130.
    const qsizetype pageSize = app->chats().size();
    EXPECT_LT(pageSize, 130);
    EXPECT_EQ(app->conversationTotal(), 130);
    EXPECT_EQ(app->totalUnread(), 1);

    // Marks the list as changed between two pages. The next `loadMore` then leaves one page in the
    // list, not two, because paging has begun again at the top.
    chat.state.touch(me);
    loadMore();
    EXPECT_THAT(app->chats(), SizeIs(pageSize));
    while (app->canLoadMoreConversations()) {
        loadMore();
    }
    EXPECT_THAT(app->chats(), SizeIs(130));
    // Loading the entry that holds the unread message must not count it a second time.
    EXPECT_EQ(app->totalUnread(), 1);
}

TEST_F(List, ADeletedConversationTakesItsUnreadOutOfTheTotal) {
    const QList<Id> people = chat.addConversations(me, 130);
    chat.say(people.last(), toUser(me), "未读");
    // Again puts the unread conversation behind the first page. The total before the delete is 1
    // from there plus 2 from `peer`, which makes 3.
    chat.state.link(me, toUser(people.last())).activeAt = 1;
    chat.sayMany(peer, toUser(me), 2);
    app.start();
    ASSERT_EQ(app->totalUnread(), 3);

    // Removing `peer` takes off its 2 and leaves 1, which belongs to an entry that is not loaded.
    // A total summed over the loaded entries alone would miss it.
    await(app->deleteChatSession(app.chatWith(toUser(peer)), false));
    EXPECT_EQ(app->totalUnread(), 1);
    while (app->canLoadMoreConversations()) {
        loadMore();
    }
    EXPECT_EQ(app->totalUnread(), 1);
}

TEST_F(List, LoadsTheWholeListFromAServerWithoutPages) {
    chat.addConversations(me, 70);
    // The page request fails with "not found" for the whole test, which has the controller fall
    // back to reading the list in one piece.
    server.script("/recovery/conversations").reply(Reply::notFound()).always();
    app.start();
    await(app->refresh());
    EXPECT_THAT(app->chats(), SizeIs(70));
    // The 70 people added here plus the one contact that the base fixture already has.
    EXPECT_THAT(app->contacts(), SizeIs(71));
    EXPECT_FALSE(app->canLoadMoreConversations());
    EXPECT_EQ(app->error(), std::nullopt);
    // Both the start and the refresh read the list, yet the paged request is made once: after the
    // first "not found" the controller does not try it again.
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

// The directory read earlier may be older than the list: it fills in a missing name or picture, never replaces one.
TEST_F(List, TheDirectoryOnlyFillsWhatAConversationLacks) {
    // The friend is first known by nickname and old picture, and the directory is loaded in that
    // state. The remark and the new picture are set on the server afterwards, so the directory in
    // memory is out of date when the refresh runs.
    const Id friendUid = chat.addFriend(me, "周宁");
    chat.state.world().findAccount(friendUid)->avatar = "/avatar/old.png";
    chat.say(friendUid, toUser(me), "在吗");
    app.start();
    await(app->ensureHomeDirectoryLoaded());

    chat.friends.friendship(me, friendUid).remark = "老周";
    chat.state.world().findAccount(friendUid)->avatar = "/avatar/new.png";
    // Marks the list as changed, so that the refresh has something new to fetch.
    chat.state.touch(me);
    await(app->refresh());
    const KivChat entry = app.chatWith(toUser(friendUid));
    EXPECT_EQ(entry.name(), "老周");
    EXPECT_EQ(entry.avatar().value_or(QString()), "/avatar/new.png");
}

TEST_F(List, PinningAndMutingKeepWhatArrivedMeanwhile) {
    const Id other = chat.addFriend(me, "苏晴");
    chat.say(peer, toUser(me), "旧");
    app.start();
    // A copy from when the conversation had one unread message and the summary "旧". It is passed
    // to the pin and mute calls below on purpose, after the list has moved on; neither call may
    // write these old values back.
    const KivChat before = app.chatWith(toUser(peer));
    chat.say(peer, toUser(me), "新");
    // The gap gives the second friend's message a later time, which puts 苏晴 first until 陈远 is
    // pinned.
    clock.advance(2s);
    chat.say(other, toUser(me), "更新");
    deliverBatch();
    EXPECT_THAT(names(), ElementsAre("苏晴", "陈远"));
    EXPECT_EQ(app->totalUnread(), 3);

    // Pinning lifts 陈远 to the top. Muting keeps the entry's own count at 2 but takes it out of the
    // total: 3 - 2 = 1.
    await(app->setChatPinned(before, true));
    await(app->setChatMuted(before, true));
    EXPECT_THAT(names(), ElementsAre("陈远", "苏晴"));
    EXPECT_TRUE(chatIsPinned(app->chats().first()));
    EXPECT_EQ(app->chats().first().lastMessage(), "新");
    EXPECT_EQ(app->chats().first().unread(), 2);
    EXPECT_EQ(app->totalUnread(), 1);

    // From here the server refuses the request, and the entry has to stay pinned as the server
    // still has it.
    server.script("*").reply(Reply::fail("操作失败"));
    awaitFailure(app->setChatPinned(before, false));
    EXPECT_TRUE(chatIsPinned(app->chats().first()));
}

TEST_F(List, DeletedHistoryStaysDeleted) {
    chat.sayMany(peer, toUser(me), 3);
    app.start();
    app.open(toUser(peer));
    // Copied while the conversation is open, because the entry is gone after the delete and the
    // copy is still needed to look into the message cache.
    const KivChat open = *app->activeChat();
    await(app->deleteChatSession(open, true));
    EXPECT_THAT(app->chats(), IsEmpty());
    EXPECT_THAT(app->messages(), IsEmpty());
    app.close();
    // Looks into the cache directly: an empty screen alone would not show that the stored messages
    // are gone too.
    EXPECT_THAT(await(app->repository()->messageCache().cachedMessages(open, text(me))), IsEmpty());
}

// The server deletes the history but its reply is lost, so the user is told that the delete failed, and nothing the
// server sends afterwards says otherwise: the history stays as the user was told, also after a restart.
TEST_F(List, AHistoryWhoseDeleteWasToldAsFailedStays) {
    chat.sayMany(peer, toUser(me), 3);
    app.start();
    app.open(toUser(peer));
    // The server carries out the request but its answer never arrives. The assertion on the
    // server's messages below confirms that the delete did happen there, so the history shown
    // later can only come from this side.
    server.script("*").cutReply();
    awaitFailure<std::exception>(app->deleteChatSession(*app->activeChat(), true));
    ASSERT_THAT(chat.messages(me, toUser(peer)), IsEmpty());
    app.waitUntilConnected();
    // The first pass closes and reopens the conversation in the running window, the second starts
    // the window anew. The order matters, since the restart has to come after the history was
    // already shown once.
    for (const bool restarted : {false, true}) {
        SCOPED_TRACE(::testing::Message() << "restarted " << restarted);
        if (restarted) {
            app.restart();
            app.start();
        } else {
            app.close();
        }
        app.open(toUser(peer));
        EXPECT_EQ(app.texts(), numbered(1, 3));
    }
}

TEST_F(List, CountsABurstExactlyAndAgreesWithTheServerAfterARestart) {
    const Id quiet = chat.addFriend(me, "苏晴");
    const Id stranger = chat.addFriend(me, "周宁");
    // The group exists before the start but has no message until the burst.
    standin::chat::Group& group = chat.addGroup(peer, {me});
    chat.say(peer, toUser(me), "一");
    chat.say(quiet, toUser(me), "一");
    config.turn("isOpenUpdateGroupNameNotify", false);
    app.start();
    await(app->setChatMuted(app.chatWith(toUser(quiet)), true));

    // Each sender is two seconds later than the one before, which fixes the expected order: group,
    // 周宁, 苏晴, 陈远.
    for (const Id sender : {peer, quiet, stranger}) {
        clock.advance(2s);
        chat.sayMany(sender, toUser(me), 20);
    }
    clock.advance(2s);
    chat.sayMany(peer, toGroup(group.id), 5);
    // Neither this hidden message nor the rename notice that follows may count as unread or become
    // the summary. The group therefore ends with 5 unread and "消息 5" as its last message.
    chat.messenger.post(peer, toGroup(group.id), {.type = standin::ContentType::HiddenPayload, .content = "{}"});
    receive(607, {{"groupid", group.id}, {"mid", 1}, {"c", "改名"}, {"sysmsgkey", "updateName"}});
    deliverBatch();

    const QStringList order{"项目组", "周宁", "苏晴", "陈远"};
    EXPECT_EQ(names(), order);
    // 21 from `peer` (1 before the start and 20 in the burst), 20 from `stranger` and 5 from the
    // group. The 21 from `quiet` stay out because that conversation is muted, though its own entry
    // still counts them.
    EXPECT_EQ(app->totalUnread(), 21 + 20 + 5);
    EXPECT_EQ(app.chatWith(toUser(quiet)).unread(), 21);
    EXPECT_EQ(app->chats().first().lastMessage(), "消息 5");

    app.restart();
    app.start();
    // After the restart the list is built from the server's data, so equal order and total show
    // that counting message by message led to the same result. Opening `stranger` then takes off
    // its 20: 46 - 20 = 26.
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
    // Holds the list as it was before the burst. It must keep its single entry while the
    // controller's own list grows.
    const QList<KivChat> handedOut = app->chats();
    for (int link = 1; link <= 120; ++link) {
        receive(603, {{"chatlinkid", link}, {"mid", link}, {"uid", link}, {"c", "你好"}});
    }
    // The first message shows without any time passing; the other 119 wait. Once the clock has
    // moved on by 120 ms they appear together, so `changed` fires twice in all and not 120 times.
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

/// The user's own messages, wherever they were written, change their conversations' summaries and never a count.
struct OwnMessageCase {
    // Becomes the last part of the test's name, so it has to be unique within the table and use
    // only characters that GoogleTest accepts there.
    const char* name;
    /// Whatever comes before, such as opening a conversation or starting a second window.
    std::function<void(class OwnMessages&)> prepare;
    /// Writes in the user's name, and answers where and what.
    std::function<std::pair<QList<standin::chat::Target>, QString>(OwnMessages&)> write;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter. Without it, a
// failure would show the raw bytes of the struct.
void PrintTo(const OwnMessageCase& test, std::ostream* out) {
    *out << test.name;
}

// Runs each row of the table against the same starting point. The cases are lambdas outside the
// class, so what they use has to be public, hence the using-declarations.
class OwnMessages : public ControllerTest, public ::testing::WithParamInterface<OwnMessageCase> {
public:
    // For the cases of the table.
    using ControllerTest::app;
    using ControllerTest::chat;
    using ControllerTest::clock;
    using ControllerTest::me;
    using ControllerTest::peer;
    using ControllerTest::text;

protected:
    // The members declared below are initialized before this body runs, so both friends and the
    // group already exist here. `newcomer` gets no message and so has no conversation yet. The app
    // starts last, to find all of this on the server.
    OwnMessages() {
        chat.say(peer, toUser(me), "早");
        chat.say(other, toUser(me), "在吗");
        chat.say(peer, toGroup(group.id), "大家好");
        app.start();
    }

    // A group's entry goes by its id with a minus sign in front, a person's by the link id that
    // the server gave the pair. The result is a copy, or empty if the conversation is not in the
    // list.
    std::optional<KivChat> entryOf(standin::chat::Target target) const {
        const QString link = target.isGroup ? "-" + text(target.id) : chat.linkId(me, target);
        const auto found = std::ranges::find(app->chats(), link, &KivChat::chatlinkid);
        return found == app->chats().end() ? std::nullopt : std::optional(*found);
    }

public:
    // These initializers talk to the server, and they run in the order of declaration, after the
    // base fixture is ready.
    const Id other = chat.addFriend(me, "苏晴");
    const Id newcomer = chat.addFriend(me, "周宁");
    standin::chat::Group& group = chat.addGroup(peer, {me});
    ChatDevice twin{server, clock, me};
};

TEST_P(OwnMessages, ChangeTheSummaryAndNoCount) {
    // Comes before the figures are taken, because opening a conversation may itself change the
    // counts. What is compared below is only the effect of `write`.
    GetParam().prepare(*this);
    const qint64 total = app->totalUnread();
    const std::optional<KivChat> open = app->activeChat();
    const QStringList shown = app.texts();
    std::map<Id, qint64> unread;
    for (const Id uid : {peer, other, newcomer}) {
        // A conversation that is not in the list yet is represented by a default entry, so the
        // later comparison also works for `newcomer`.
        unread[uid] = entryOf(toUser(uid)).value_or(KivChat()).unread();
    }
    unread[group.id] = entryOf(toGroup(group.id)).value_or(KivChat()).unread();

    const auto [targets, written] = GetParam().write(*this);
    // What was sent has to reach the window first; only then can the batch bring it into the list.
    app.roundTrip();
    deliverBatch();

    for (const standin::chat::Target& target : targets) {
        const std::optional<KivChat> entry = entryOf(target);
        // Stops the test here if the entry is missing, as the lines below dereference it.
        ASSERT_TRUE(entry) << target.id;
        EXPECT_EQ(entry->lastMessage(), written);
        EXPECT_EQ(entry->unread(), unread[target.id]) << entry->name().toStdString();
    }
    EXPECT_EQ(app->totalUnread(), total);
    EXPECT_EQ(app->activeChat().has_value(), open.has_value());
    if (open) {
        // A message written into another conversation must neither switch the open one nor appear
        // among its texts.
        EXPECT_EQ(app->activeChat()->chatlinkid(), open->chatlinkid());
        EXPECT_EQ(app.texts(), shown);
    }
}

// The test calls `prepare` without checking it, and an empty `std::function` would throw, so cases
// without preparation pass this.
const auto kNothing = [](OwnMessages&) {};

// The function at the end turns a case's name into the test's name, for example
// `List/OwnMessages.ChangeTheSummaryAndNoCount/InAGroup`.
INSTANTIATE_TEST_SUITE_P(
    List, OwnMessages,
    ::testing::Values(
        OwnMessageCase{"FromASecondWindow",
                       [](OwnMessages& test) {
                           test.twin.start();
                           test.twin.open(toUser(test.peer));
                       },
                       [](OwnMessages& test) {
                           test.twin.say("我在路上");
                           return std::pair{QList{toUser(test.peer)}, QString("我在路上")};
                       }},
        OwnMessageCase{"DeliveredOverTheSocket", kNothing,
                       [](OwnMessages& test) {
                           test.chat.say(test.me, toUser(test.other), "马上到");
                           return std::pair{QList{toUser(test.other)}, QString("马上到")};
                       }},
        OwnMessageCase{"FirstOfANewConversation", kNothing,
                       [](OwnMessages& test) {
                           // There is no entry to update here: the message itself has to bring the
                           // conversation into the list, with nothing unread.
                           test.chat.say(test.me, toUser(test.newcomer), "你好，我是林晓");
                           return std::pair{QList{toUser(test.newcomer)}, QString("你好，我是林晓")};
                       }},
        OwnMessageCase{"InAGroup", kNothing,
                       [](OwnMessages& test) {
                           test.chat.say(test.me, toGroup(test.group.id), "收到");
                           return std::pair{QList{toGroup(test.group.id)}, QString("收到")};
                       }},
        OwnMessageCase{"WhileAnotherConversationIsOpen", [](OwnMessages& test) { test.app.open(toUser(test.other)); },
                       [](OwnMessages& test) {
                           test.chat.say(test.me, toUser(test.peer), "稍等");
                           return std::pair{QList{toUser(test.peer)}, QString("稍等")};
                       }},
        OwnMessageCase{"BroadcastToTwoFriends", kNothing,
                       [](OwnMessages& test) {
                           // One call writes to two conversations, and both summaries have to
                           // change.
                           await(test.app->sendMassText(
                               {.uids = {OwnMessages::text(test.peer), OwnMessages::text(test.other)}}, "明天放假"));
                           return std::pair{QList{toUser(test.peer), toUser(test.other)}, QString("明天放假")};
                       }},
        OwnMessageCase{"ForwardToTwoFriends", [](OwnMessages& test) { test.app.open(toUser(test.peer)); },
                       [](OwnMessages& test) {
                           // Forwards all messages of the open conversation with `peer`. That is
                           // the single "早" from the constructor, which is why it is the expected
                           // summary for both recipients.
                           await(test.app->forwardMessages(
                               test.app->messages(),
                               {{.uid = OwnMessages::text(test.other)}, {.uid = OwnMessages::text(test.newcomer)}},
                               {}));
                           // The forward runs on as a task after the call has returned, so the
                           // clock is moved in steps of a second until it reports its end.
                           test.clock.advanceUntil([&test] { return test.app->forwardTask()->isFinished(); }, 1s);
                           return std::pair{QList{toUser(test.other), toUser(test.newcomer)}, QString("早")};
                       }}),
    [](const ::testing::TestParamInfo<OwnMessageCase>& info) { return std::string(info.param.name); });

/// What the list is to show for a conversation that the user's own message, written elsewhere, brings into it.
struct FirstOwnMessageExpected {
    QString chatlinkid;
    QString name;
    // Left empty when no picture is expected: the test reads a missing picture as an empty string
    // before comparing.
    QString avatar;
};

struct FirstOwnMessageCase {
    const char* name;
    // Returns what to expect instead of holding it in the table, because ids and link ids exist
    // only once the case has run.
    std::function<FirstOwnMessageExpected(class FirstOwnMessage&)> write;
};

void PrintTo(const FirstOwnMessageCase& test, std::ostream* out) {
    *out << test.name;
}

// Unlike `OwnMessages`, this does not start the app in its constructor. The test does so itself,
// right before the case writes its message.
class FirstOwnMessage : public ControllerTest, public ::testing::WithParamInterface<FirstOwnMessageCase> {
public:
    using ControllerTest::app;
    using ControllerTest::chat;
    using ControllerTest::me;
    using ControllerTest::receive;
    using ControllerTest::text;

    /// A new account with a picture of its own.
    Id person(const QString& nick, bool befriended) {
        const Id uid = befriended ? chat.addFriend(me, nick) : chat.addUser(nick);
        // The path contains the uid, so a picture taken from the wrong account would fail the
        // comparison.
        chat.state.world().findAccount(uid)->avatar = "/avatar/" + text(uid) + ".png";
        return uid;
    }

protected:
    FirstOwnMessage() {
        // The one unread message in this suite. It accounts for the total of 1 that the test
        // expects at the end, to which the user's own message adds nothing.
        chat.say(peer, toUser(me), "早");
        group.avatar = "/avatar/group.png";
        // The group stays out of the list until something is said in it.
        chat.state.link(me, toGroup(group.id)).listed = false;
    }

    std::optional<KivChat> entryOf(const QString& chatlinkid) const {
        const auto found = std::ranges::find(app->chats(), chatlinkid, &KivChat::chatlinkid);
        return found == app->chats().end() ? std::nullopt : std::optional(*found);
    }

public:
    standin::chat::Group& group = chat.addGroup(peer, {me}, "设计组");
    ChatDevice twin{server, clock, me};
};

// This window has not needed its directory yet, as on the list of conversations after a start.
TEST_P(FirstOwnMessage, NamesTheEntryAfterThePeer) {
    app.start();
    // A precondition: with the directory already loaded, the name could come from there and the
    // case would prove less.
    ASSERT_FALSE(app->homeDirectoryLoaded());
    const FirstOwnMessageExpected expected = GetParam().write(*this);
    app.roundTrip();
    deliverBatch();
    // The second round trip leaves time for requests that the batch may have set off, such as for
    // a name or a picture.
    app.roundTrip();

    const std::optional<KivChat> entry = entryOf(expected.chatlinkid);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->name(), expected.name);
    EXPECT_EQ(entry->avatar().value_or(QString()), expected.avatar);
    EXPECT_EQ(entry->unread(), 0);
    EXPECT_EQ(app->totalUnread(), 1);
}

const FirstOwnMessageCase kBroadcastToAFriend{
    "BroadcastToAFriend", [](FirstOwnMessage& test) {
        // The friend is added while the first window is already running, so nothing it read at its
        // start can hold this name or picture. The twin then sends, and the first window learns of
        // it only from the server.
        const Id friendUid = test.person("周宁", true);
        test.twin.start();
        await(test.twin->sendMassText({.uids = {FirstOwnMessage::text(friendUid)}}, "明天放假"));
        return FirstOwnMessageExpected{test.chat.linkId(test.me, toUser(friendUid)), "周宁",
                                       "/avatar/" + FirstOwnMessage::text(friendUid) + ".png"};
    }};

const FirstOwnMessageCase kToSomeoneWhoIsNoContact{
    "ToSomeoneWhoIsNoContact", [](FirstOwnMessage& test) {
        // The account does have a nickname and a picture, but for someone who is not a contact the
        // entry shows "UID" with the number and no picture.
        const Id stranger = test.person("路人", false);
        test.chat.say(test.me, toUser(stranger), "你好");
        return FirstOwnMessageExpected{
            test.chat.linkId(test.me, toUser(stranger)), "UID " + FirstOwnMessage::text(stranger), {}};
    }};

// A conversation with oneself is treated like one with a stranger: "UID" with the user's own
// number, and no picture.
const FirstOwnMessageCase kToOneself{"ToOneself", [](FirstOwnMessage& test) {
                                         test.chat.say(test.me, toUser(test.me), "备忘");
                                         return FirstOwnMessageExpected{test.chat.linkId(test.me, toUser(test.me)),
                                                                        "UID " + FirstOwnMessage::text(test.me),
                                                                        {}};
                                     }};

/// The same, from a server that names the other person of a one-to-one message only as its recipient.
FirstOwnMessageCase namedOnlyAsRecipient(const char* name, const FirstOwnMessageCase& plain) {
    // Keeps a copy of the plain case's function and runs it unchanged once the server's setting is
    // switched. The expected entry is thus the same in both forms.
    return {name, [write = plain.write](FirstOwnMessage& test) {
                test.chat.state.namesRecipientOnly = true;
                return write(test);
            }};
}

INSTANTIATE_TEST_SUITE_P(
    List, FirstOwnMessage,
    ::testing::Values(kBroadcastToAFriend, kToSomeoneWhoIsNoContact,
                      namedOnlyAsRecipient("BroadcastToAFriendNamedOnlyAsRecipient", kBroadcastToAFriend),
                      namedOnlyAsRecipient("ToSomeoneWhoIsNoContactNamedOnlyAsRecipient", kToSomeoneWhoIsNoContact),
                      kToOneself, namedOnlyAsRecipient("ToOneselfNamedOnlyAsRecipient", kToOneself),
                      FirstOwnMessageCase{"InAKnownGroup",
                                          [](FirstOwnMessage& test) {
                                              // The constructor took this group off the list, so
                                              // the message has to bring it back with the group's
                                              // real name and picture.
                                              test.chat.say(test.me, toGroup(test.group.id), "收到");
                                              return FirstOwnMessageExpected{"-" + FirstOwnMessage::text(test.group.id),
                                                                             "设计组", "/avatar/group.png"};
                                          }},
                      FirstOwnMessageCase{"InAGroupThatIsNotKnown",
                                          [](FirstOwnMessage& test) {
                                              // Group 77 was never created on the server, so the
                                              // event is pushed directly. With no name to be had,
                                              // the entry falls back to "群 77" without a picture;
                                              // the sender is the user, so nothing counts as
                                              // unread.
                                              test.receive(
                                                  607, {{"groupid", 77}, {"mid", 9}, {"uid", test.me}, {"c", "收到"}});
                                              return FirstOwnMessageExpected{"-77", "群 77", {}};
                                          }}),
    [](const ::testing::TestParamInfo<FirstOwnMessageCase>& info) { return std::string(info.param.name); });

} // namespace

} // namespace quorvia::testing
