/*
 * Pins down the life of a coroutine Task: when it runs, who keeps it alive and where its failure
 * goes. Small coroutines wait on a Completer or on nextTurn(), and a log shared with the test
 * records which of their steps and cleanups really ran. A coroutine that belongs to a QObject ends
 * with that object, whereas one of a shared object keeps the object alive. The tests with
 * ExpectedErrors collect the failures that nobody took.
 */
#include "base/async.h"
#include "base/task.h"
#include "support/environment.h"
#include "support/waiting.h"

#include <QScopeGuard>

#include <gmock/gmock.h>

namespace quorvia::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Stands for a QObject that owns its coroutines. The log belongs to the test, so it can still be
// written and read after the screen is gone.
class Screen : public QObject {
public:
    explicit Screen(QStringList& log) : _log(log) {}

    Task<int> load(Task<int> source) {
        // Captures the log itself and not `this`, because this guard also runs when the coroutine
        // is torn down with its owner. The Finally below goes through `this` and is skipped in
        // that case.
        const auto guard = qScopeGuard([&log = _log] { log << "guard"; });
        const Finally idle(this, [this] { _log << "idle"; });
        const int value = co_await source;
        _log << "loaded";
        co_return value;
    }

    // Keeps the log in a local reference, since `_log` may not be touched once `this` is deleted.
    // "resumed" must never appear, even when `second` is ready beforehand.
    Task<> deleteSelfAfter(Task<> first, Task<> second) {
        QStringList& log = _log;
        const auto guard = qScopeGuard([&log] { log << "guard"; });
        co_await first;
        delete this;
        log << "deleted";
        co_await second;
        log << "resumed";
    }

private:
    QStringList& _log;
};

// Deriving from enable_shared_from_this lets a running member coroutine hold its object, so that
// `_name` is still there after the gate.
class Upload : public std::enable_shared_from_this<Upload> {
public:
    Task<QString> finishAfter(Task<> gate) {
        co_await gate;
        co_return _name;
    }

private:
    QString _name = "report.pdf";
};

Task<int> plusOne(Task<int> source) {
    co_return co_await source + 1;
}

Task<> failAfter(Task<> gate) {
    co_await gate;
    throw Error("broken");
}

// Tells an ordinary failure from cancellation: a failure makes it answer true, but when the
// source's owner dies this task itself ends with Cancelled instead of reaching the catch.
Task<bool> catchesFailureOf(Task<int> source) {
    try {
        co_await source;
    } catch (const std::exception&) {
        co_return true;
    }
    co_return false;
}

// The unnamed parameter is not used in the body, yet it ties a free coroutine to an owner: ending
// the tasks of that object ends this one too.
Task<> waitWithin(QObject*, Task<> gate) {
    co_await gate;
}

// With a ready source both levels finish inside the call, 1 + 1 + 1 = 3. With an open source the
// waiters resume only from the loop, so `first` is not done right after complete(). The second
// complete() is ignored, so both give 41 + 1 = 42.
TEST(Task, RunsAtOnceAndResumesItsWaitersFromTheEventLoop) {
    EXPECT_EQ(plusOne(plusOne(Task<int>::ready(1))).result(), 3);

    const Completer<int> source;
    const Task<int> first = plusOne(source.task());
    const Task<int> second = plusOne(source.task());
    source.complete(41);
    source.complete(0);
    EXPECT_FALSE(first.isDone());
    EXPECT_EQ(await(first), 42);
    EXPECT_EQ(await(second), 42);
}

TEST(Task, EndsWithItsOwnerAndCancelsItsWaiters) {
    QStringList log;
    auto screen = std::make_unique<Screen>(log);
    const Completer<int> source;
    const Task<bool> waiter = catchesFailureOf(screen->load(source.task()));

    // The continuation is already queued when the owner goes.
    source.complete(1);
    screen.reset();
    EXPECT_THAT(log, ElementsAre("guard"));
    EXPECT_THROW(await(waiter), Cancelled);
    EXPECT_THAT(log, ElementsAre("guard"));
}

TEST(Task, EndsWithAClosedOwnerThatStillExists) {
    QStringList log;
    Screen screen(log);
    EXPECT_EQ(await(screen.load(Task<int>::ready(1))), 1);
    // Locals go in reverse order of declaration, so "idle" comes before "guard". The log is
    // emptied here so that the next check sees only new entries.
    EXPECT_THAT(std::exchange(log, {}), ElementsAre("loaded", "idle", "guard"));

    const Completer<> gate;
    const Task<> free = waitWithin(&screen, gate.task());
    endTasksOf(&screen);
    EXPECT_THROW(free.result(), Cancelled);
    // Once its tasks have been ended, an owner that still exists cannot start new ones: even a
    // ready source gives Cancelled, and of the cleanups only the guard runs.
    EXPECT_THROW(screen.load(Task<int>::ready(1)).result(), Cancelled);
    EXPECT_THAT(log, ElementsAre("guard"));
}

// Covers deletion after a resume from the loop and deletion during the first run, before the call
// has even returned its task.
TEST(Task, MayDestroyItsOwnOwner) {
    for (const bool waitsFirst : {true, false}) {
        QStringList log;
        const Task<> task =
            (new Screen(log))->deleteSelfAfter(waitsFirst ? nextTurn() : Task<>::ready(), Task<>::ready());
        EXPECT_THROW(await(task), Cancelled);
        EXPECT_THAT(log, ElementsAre("deleted", "guard"));
    }
}

TEST(Task, KeepsASharedObjectAliveUntilItEnds) {
    auto upload = std::make_shared<Upload>();
    const std::weak_ptr<Upload> watch = upload;
    const Task<QString> task = upload->finishAfter(nextTurn());
    upload.reset();
    EXPECT_EQ(await(task), "report.pdf");
    EXPECT_TRUE(watch.expired());
}

// A failure counts as taken when it is awaited or ignored on purpose. The third task never ends,
// as its Completer is gone, and the fourth loses its owner at the end of the statement, so neither
// reports anything.
TEST(Task, ReportsOnlyFailuresThatNobodyTook) {
    const ExpectedErrors errors;
    EXPECT_THROW(await(failAfter(nextTurn())), Error);
    failAfter(nextTurn()).ignoreFailure();
    failAfter(Completer<>().task());
    waitWithin(std::make_unique<QObject>().get(), failAfter(nextTurn()));
    settle();
    EXPECT_THAT(errors.texts(), IsEmpty());

    // The outer coroutine takes the inner failure by awaiting it and then fails with it itself, so
    // one report is expected and not two.
    failAfter(failAfter(nextTurn()));
    settle();
    EXPECT_THAT(errors.texts(), ElementsAre("broken"));
}

// Each link waits for the one before it. Completing or freeing them by recursion could exhaust the
// stack at this depth, so both ends of a chain's life are tried: 0 plus 100,000 increments, and a
// chain whose source never completes.
TEST(Task, CompletesAndReleasesAChainOfAHundredThousand) {
    constexpr int kDepth = 100'000;
    const auto chainOn = [](Task<int> task) {
        for (int link = 0; link < kDepth; ++link) {
            task = plusOne(task);
        }
        return task;
    };

    const Completer<int> completed;
    const Task<int> sum = chainOn(completed.task());
    completed.complete(0);
    EXPECT_EQ(await(sum), kDepth);

    const Completer<int> forgotten;
    const Task<int> stuck = chainOn(forgotten.task());
    releaseAllTasks();
    EXPECT_THROW(stuck.result(), Cancelled);
}

TEST(ErrorHook, TakesAnExceptionThatLeavesAnEventHandler) {
    const ExpectedErrors errors;
    QObject receiver;
    QMetaObject::invokeMethod(&receiver, [] { throw Error("from a handler"); }, Qt::QueuedConnection);
    // The throwing call was queued first, so it has run by the time this wait is over.
    await(nextTurn());
    EXPECT_THAT(errors.texts(), ElementsAre("from a handler"));
}

} // namespace
} // namespace quorvia::testing
