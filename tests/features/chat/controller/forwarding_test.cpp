/*
 * Submits forward jobs and steps a fake clock to check when the window reads their status and what
 * it keeps when reads fail, arrive late or belong to another job. The fixture gives the window one
 * received message, opens its conversation and prepares four friends as targets. Scripted failures
 * and held replies on the server create the awkward timings. The last two tests cover what may not
 * be forwarded and the sending of one text to several people with its history.
 */
#include "controller_fixture.h"

namespace quorvia::testing {
namespace {

const QString kStatusPath = "/chat/msgForwardStatus.tio_x";

class ForwardingTest : public ControllerTest {
protected:
    ForwardingTest() {
        chat.forwards.pace = 1;
        chat.say(peer, toUser(me), "周报");
        app.start();
        app.open(toUser(peer));
    }

    void forward() {
        QList<KivContact> contacts;
        for (const Id uid : targets) {
            contacts.append({.uid = text(uid)});
        }
        await(app->forwardMessages(app->messages(), contacts, {}));
    }

    /// The next read comes after exactly this long.
    void expectReadAfter(Duration wait) {
        // Stops one millisecond early to show that no read has begun, then takes the last step.
        // Waiting for the read to finish as well matters because the next interval would otherwise
        // be measured while this one is still under way.
        clock.advance(wait - 1ms);
        EXPECT_FALSE(app->forwardTaskRefreshing());
        const qsizetype before = server.count(kStatusPath);
        clock.advance(1ms);
        waitUntil([&] { return server.count(kStatusPath) > before && !app->forwardTaskRefreshing(); });
    }

    // Initialised before the constructor body runs, so the friends exist on the server before the
    // window starts.
    const QList<Id> targets = chat.addFriends(me, 4);
};

TEST_F(ForwardingTest, AJobIsFollowedThroughFailedReadsAndAPauseToItsEnd) {
    forward();
    const ForwardTaskProgress submitted = *app->forwardTask();
    // A failed reply, an unknown status and the status of another job all count as failed reads.
    server.script(kStatusPath).reply(Reply::fail("出错了"));
    server.script(kStatusPath).reply(Reply::ok(QJsonObject{{"status", "unknown"}}));
    server.script(kStatusPath).reply(Reply::ok(QJsonObject{{"status", "running"}, {"jobId", "other"}}));
    // The first read comes after the usual 2 seconds. Failures then stretch the wait to 2, 4 and 8
    // seconds, and meanwhile the last good progress stays in place beside the error flag.
    for (const Duration wait : {2s, 2s, 4s}) {
        expectReadAfter(wait);
        EXPECT_TRUE(app->forwardTaskSyncError());
        EXPECT_EQ(app->forwardTask(), submitted);
    }
    expectReadAfter(8s);
    EXPECT_FALSE(app->forwardTaskSyncError());

    server.script("/chat/msgForwardPause.tio_x").reply(Reply::fail("不能暂停"));
    EXPECT_EQ(awaitFailure(app->pauseForwardTask()).message(), "不能暂停");
    // The successful read brought the interval back to 2 seconds, and a refused pause must not
    // stop the reading.
    expectReadAfter(2s);
    await(app->pauseForwardTask());
    EXPECT_TRUE(app->forwardTask()->isPaused());
    await(app->resumeForwardTask());
    while (!app->forwardTask()->isFinished()) {
        expectReadAfter(2s);
    }
    // A finished job is read no more, and the single submission counted below shows that failed
    // reads never sent it again.
    clock.advance(2s);
    EXPECT_FALSE(app->forwardTaskRefreshing());
    EXPECT_EQ(server.count("/chat/msgForward.tio_x"), 1);
    EXPECT_THAT(chat.messages(targets.last(), toUser(me)), SizeIs(1));
}

TEST_F(ForwardingTest, AJobSubmittedWhileThePreviousOneIsPausingIsFollowedToo) {
    forward();
    // Holds the answer to the first job's pause until the second job is the current one.
    standin::Script& pausing = server.script("/chat/msgForwardPause.tio_x").hold();
    const Task<> pause = app->pauseForwardTask();
    waitUntil([&] { return pausing.waiting() == 1; });
    forward();
    const ForwardTaskProgress second = *app->forwardTask();
    pausing.release();
    await(pause);

    // The late answer must neither put the first job back nor stop the reads of the second.
    EXPECT_EQ(app->forwardTask()->jobId, second.jobId);
    expectReadAfter(2s);
}

TEST_F(ForwardingTest, AnAnswerThatComesAfterTheDismissalLeavesNoTrace) {
    forward();
    standin::Script& slow = server.script(kStatusPath).hold();
    const Task<> read = app->refreshForwardTaskStatus();
    waitUntil([&] { return slow.waiting() == 1; });
    // While a read is under way a pause returns without asking the server, as the count of zero
    // shows.
    await(app->pauseForwardTask());
    EXPECT_EQ(server.count("/chat/msgForwardPause.tio_x"), 0);
    app->dismissForwardTask();
    // The reply arrives after the dismissal and must not bring the job or its time of update back.
    slow.release();
    await(read);
    EXPECT_FALSE(app->forwardTask());
    EXPECT_FALSE(app->forwardTaskUpdatedAt());
}

TEST_F(ForwardingTest, UnsentMessagesAndGroupsUnderCurfewAreRefused) {
    // A local message that is still being sent can't be forwarded.
    const KivMessage echo({.localId = "qvw-1", .isLocal = true});
    EXPECT_EQ(awaitFailure(app->forwardMessages({echo}, {{.uid = text(peer)}}, {})).message(),
              "本地消息发送完成后才能转发");
    chat.state.curfew.active = true;
    // The window learns of the curfew through the switches; the group is then refused with the
    // server's own notice.
    await(app->loadClientSwitches());
    EXPECT_EQ(awaitFailure(app->forwardMessages(app->messages(), {}, {KivGroup{.groupid = "7"}})).message(),
              chat.state.curfew.notice);
    EXPECT_FALSE(app->forwardTask());
}

TEST_F(ForwardingTest, ABroadcastReachesItsTargetsAndTheHistory) {
    await(app->sendMassText({.uids = {text(targets[0]), text(targets[1])}}, "明天放假"));
    EXPECT_THAT(chat.messages(targets[1], toUser(me)), SizeIs(1));
    // Two recipients make one history record, because the history counts broadcasts and not
    // deliveries.
    const QList<KivMassSendRecord> history = await(app->massSendHistory(1)).items;
    ASSERT_THAT(history, SizeIs(1));
    await(app->deleteMassSendHistory({history.first().id}));
    EXPECT_THAT(await(app->massSendHistory(1)).items, IsEmpty());
}

} // namespace
} // namespace quorvia::testing
