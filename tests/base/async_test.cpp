/*
 * Drives the asynchronous helpers (shared operations, joins, limits, queues, signals, timers,
 * deferred release and worker threads) through their edge cases. Most tests hold an operation open
 * with a Completer, check what has not happened yet, then complete or fail it and look at the
 * outcome. await() and waitUntil() run the event loop until something is done, while settle() lets
 * queued continuations run, so that a later check sees their effect. Tests about long limits move
 * a FakeClock by hand; the Clock test alone measures real time.
 */
#include "base/async.h"
#include "base/files.h"
#include "base/worker.h"
#include "support/environment.h"
#include "support/fake_clock.h"
#include "support/waiting.h"

#include <QList>
#include <QObject>
#include <QThread>

#include <gmock/gmock.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace quorvia::testing {
namespace {

using ::testing::ElementsAre;

// The second body would answer -1, so a 1 from both tasks proves that it never ran while the first
// was pending. Afterwards 2 and then 3 show that a finished flight hands out no old result.
TEST(SingleFlight, SharesARunningOperationButNotAFinishedOne) {
    SingleFlight<int> flight;
    const Completer<int> answer;
    const Task<int> first = flight.run([&] { return answer.task(); });
    const Task<int> second = flight.run([] { return Task<int>::ready(-1); });
    answer.complete(1);
    EXPECT_EQ(await(second), 1);
    EXPECT_EQ(await(first), 1);

    // Bodies that end without waiting must not stay registered.
    EXPECT_EQ(flight.run([] { return Task<int>::ready(2); }).result(), 2);
    EXPECT_EQ(flight.run([] { return Task<int>::ready(3); }).result(), 3);
}

// The flight has to count as running before its body is entered: the nested call then gets the
// very task that the outer call is about to return, not a second operation with -1. A failure must
// clear the flight just as a success does.
TEST(SingleFlight, IsSharedWithACallFromInsideItsBodyAndFreeAfterAFailure) {
    SingleFlight<int> flight;
    std::optional<Task<int>> inner;
    const Completer<int> answer;
    const Task<int> outer = flight.run([&] {
        inner = flight.run([] { return Task<int>::ready(-1); });
        return answer.task();
    });
    EXPECT_EQ(inner, outer);
    answer.fail(Error("refused"));
    EXPECT_EQ(awaitFailure(outer).message(), "refused");
    EXPECT_FALSE(flight.isRunning());
}

// The first failure is kept but held back until the slow task has ended too, so a caller that sees
// the failure knows that nothing is still running. The second failure is not reported in its
// place.
TEST(WhenAll, WaitsForEveryTaskEvenAfterAFailure) {
    const Completer<int> failing;
    const Completer<int> slow;
    const Task<std::vector<int>> all = whenAll(std::vector{failing.task(), slow.task()});
    failing.fail(Error("first"));
    settle();
    EXPECT_FALSE(all.isDone());
    slow.fail(Error("second"));
    EXPECT_EQ(awaitFailure(all).message(), "first");

    // The form with separate arguments takes tasks of different types and keeps their positions.
    // nextTurn() has no value but still fills a slot, which is why a name is bound for it.
    const auto [number, nothing, text] = await(whenAll(Task<int>::ready(7), nextTurn(), Task<QString>::ready("a")));
    EXPECT_EQ(number, 7);
    EXPECT_EQ(text, "a");
}

// The delay of 14 minutes ends inside the limit of 15 and passes through unharmed. The other task
// is still open at 14:59.999 and fails exactly when the last millisecond is added.
TEST(WithTimeout, FailsAtTheLimitAndDropsTheLateOutcome) {
    FakeClock clock;
    const Completer<int> late;
    const Task<int> limited = withTimeout(late.task(), 15min);
    const Task<> inTime = withTimeout(clock.delay(14min), 15min);
    clock.advance(15min - 1ms);
    EXPECT_FALSE(limited.isDone());
    clock.advance(1ms);
    EXPECT_THROW(limited.result(), TimeoutException);
    EXPECT_NO_THROW(inTime.result());
    // The limited task has its outcome already. Failing the source now and letting the loop run
    // checks that a late error has nowhere left to go and disturbs nothing.
    late.fail(Error("late"));
    settle();
}

// A task that ends before the stop keeps its value, here 2. One still open when the stop is
// requested ends with Cancelled, and the later failure of its source is dropped.
TEST(UnlessStopped, FailsAtTheStopAndDropsWhatComesLater) {
    std::stop_source stop;
    const Completer<int> late;
    const Task<int> stopped = unlessStopped(late.task(), stop.get_token());
    const Task<int> answered = unlessStopped(Task<int>::ready(2), stop.get_token());
    settle();
    EXPECT_EQ(answered.result(), 2);
    EXPECT_FALSE(stopped.isDone());
    stop.request_stop();
    settle();
    ASSERT_TRUE(stopped.isDone());
    EXPECT_THROW(stopped.result(), Cancelled);
    // A stop that came first wins even over a task that is already ready: the 3 is not delivered.
    EXPECT_THROW(unlessStopped(Task<int>::ready(3), stop.get_token()).result(), Cancelled);
    late.fail(Error("late"));
    settle();
}

// The second body is ready at once, so only the queue can hold it back behind the gate. When the
// gate fails, that failure stays with the first task, and drained() itself succeeds.
TEST(TaskQueue, KeepsOrderPastAFailure) {
    TaskQueue queue;
    const Completer<> gate;
    const Task<> first = queue.add([&] { return gate.task(); });
    const Task<int> second = queue.add([] { return Task<int>::ready(2); });
    settle();
    EXPECT_FALSE(second.isDone());
    gate.fail(Error("broken"));
    await(queue.drained());
    EXPECT_THROW(first.result(), Error);
    EXPECT_EQ(second.result(), 2);
}

// A waiter must not hang when the object that should emit is destroyed, so the sender's end counts
// as cancellation.
TEST(NextSignal, EndsWithTheSignalOrTheSender) {
    auto sender = std::make_unique<QObject>();
    const Task<> renamed = nextSignal(sender.get(), &QObject::objectNameChanged);
    sender->setObjectName("a");
    await(renamed);

    const Task<> never = nextSignal(sender.get(), &QObject::objectNameChanged);
    sender.reset();
    EXPECT_THROW(await(never), Cancelled);
}

// In virtual time the periodic timer ticks at 2 s and 4 s and the restarted one fires at 3 s,
// which gives tick, once, tick. The second tick destroys the timer from inside its own callback,
// so that callback must survive the loss of its holder.
TEST(Timer, FiresInOrderAndStopsWithItsHolder) {
    FakeClock clock;
    QStringList log;
    auto periodic = std::make_unique<Timer>();
    periodic->startPeriodic(2s, [&] {
        log << "tick";
        if (log.count("tick") == 2) {
            periodic.reset();
        }
    });
    Timer restarted;
    // Starting again discards the pending callback, so "replaced" is never logged. At 3 s the log
    // reads "once" because a single shot is no longer active while its callback runs.
    restarted.start(1s, [&] { log << "replaced"; });
    restarted.start(3s, [&] { log << (restarted.isActive() ? "active" : "once"); });
    // The temporary timer dies at the end of this statement and takes its callback with it.
    Timer().start(1s, [&] { log << "gone"; });
    clock.advance(1min);
    EXPECT_THAT(log, ElementsAre("tick", "once", "tick"));
}

// A value let go of after the turn is freed once the loop has run, or with its owner if that goes first, so that
// nothing it holds outlives the owner.
TEST(ReleaseAfterThisTurn, FreesOnceTheLoopHasRunOrWithItsOwner) {
    for (const bool ownerGoesFirst : {false, true}) {
        SCOPED_TRACE(ownerGoesFirst ? "the owner goes first" : "the loop runs");
        auto owner = std::make_unique<QObject>();
        auto value = std::make_shared<int>(1);
        const std::weak_ptr<int> watched = value;
        // The moved value must still be alive right after the call; only a turn of the loop or the
        // end of the owner may free it.
        releaseAfterThisTurn(owner.get(), std::move(value));
        EXPECT_FALSE(watched.expired());
        if (ownerGoesFirst) {
            owner.reset();
            EXPECT_TRUE(watched.expired());
        } else {
            waitUntil([&] { return watched.expired(); });
        }
    }
}

// Watches 10,000 elements through weak pointers, which count what is freed without keeping it
// alive. List is the container type under test.
template <class List>
void expectFreedInSlices(bool ownerGoesMidway) {
    constexpr int kElements = 10'000;
    auto owner = std::make_unique<QObject>();
    List elements;
    std::vector<std::weak_ptr<int>> watched;
    for (int index = 0; index < kElements; ++index) {
        elements.push_back(std::make_shared<int>(index));
        watched.push_back(elements.back());
    }
    const auto freed = [&] {
        return std::ranges::count_if(watched, [](const std::weak_ptr<int>& element) { return element.expired(); });
    };
    releaseAfterThisTurn(owner.get(), std::move(elements));
    EXPECT_EQ(freed(), 0);
    waitUntil([&] { return freed() > 0; });
    // Some elements are gone and some are not, so the loop got a turn between two slices. Freeing
    // the whole list in one go would fail here.
    EXPECT_LT(freed(), kElements);
    if (ownerGoesMidway) {
        owner.reset();
        // The rest goes at once with the owner, with no further turn of the loop.
        EXPECT_EQ(freed(), kElements);
    } else {
        // Waiting for the owner to have no children as well makes sure that no helper object stays
        // behind on it when the work is done.
        waitUntil([&] { return freed() == kElements && owner->children().isEmpty(); });
    }
}

TEST(ReleaseAfterThisTurn, FreesALongListASliceAtATimeWithTheLoopRunningBetween) {
    for (const bool ownerGoesMidway : {false, true}) {
        SCOPED_TRACE(ownerGoesMidway ? "the owner goes midway" : "the loop runs");
        {
            SCOPED_TRACE("a vector");
            expectFreedInSlices<std::vector<std::shared_ptr<int>>>(ownerGoesMidway);
        }
        {
            SCOPED_TRACE("a list of its own");
            expectFreedInSlices<QList<std::shared_ptr<int>>>(ownerGoesMidway);
        }
    }
}

// QList shares its data between copies, so taking elements out of one copy would first duplicate
// all 10,000. A shared list is therefore dropped whole, which costs no more than giving up one
// reference.
TEST(ReleaseAfterThisTurn, LetsGoOfAListSharedWithAnotherHolderWholeWithoutCopyingIt) {
    QObject owner;
    QList<std::shared_ptr<int>> kept;
    for (int index = 0; index < 10'000; ++index) {
        kept.push_back(std::make_shared<int>(index));
    }
    QList<std::shared_ptr<int>> shared = kept;
    releaseAfterThisTurn(&owner, std::move(shared));
    // Not detached means that the data still has a second holder, the pending release. Once that
    // lets go, `kept` is the sole holder and each element is back to one reference.
    EXPECT_FALSE(kept.isDetached());
    waitUntil([&] { return kept.isDetached(); });
    EXPECT_TRUE(
        std::ranges::all_of(kept, [](const std::shared_ptr<int>& element) { return element.use_count() == 1; }));
    EXPECT_EQ(kept.size(), 10'000);
}

TEST(Clock, TheRealOneNeverFiresEarly) {
    Clock& clock = Clock::current();
    const Duration start = clock.elapsed();
    // The largest possible number of seconds must be bounded rather than overflow into a deadline
    // that is already past, so this delay has to stay open.
    const Task<> distant = clock.delay(boundedSeconds(std::numeric_limits<qint64>::max()));
    await(clock.delay(20ms));
    EXPECT_GE(clock.elapsed() - start, 20ms);
    EXPECT_FALSE(distant.isDone());
}

TEST(Worker, AnswersValuesAndFailuresFromAnotherThread) {
    EXPECT_NE(await(runOnWorker([] { return QThread::currentThread(); })), QThread::currentThread());
    EXPECT_THROW(await(runOnWorker([] { return readFile(testPath("missing")); })), FileException);
}

// Leaving the block destroys the worker, which must first finish all 20 writes. The file is read
// directly afterwards, so 20 shows both the order and the wait. The folder does not exist
// beforehand, so the first write has to create it.
TEST(SerialWorker, FinishesItsQueueInOrderBeforeItGoes) {
    const QString path = testPath("new folder/counter");
    {
        SerialWorker worker;
        for (int count = 1; count <= 20; ++count) {
            worker.run([=] { writeFileAtomically(path, QByteArray::number(count)); });
        }
    }
    EXPECT_EQ(readFile(path), "20");
    // The counter is a file by now and cannot serve as a folder, so the write must fail with an
    // exception.
    EXPECT_THROW(writeFileAtomically(path + "/below a file", "x"), FileException);
}

} // namespace
} // namespace quorvia::testing
