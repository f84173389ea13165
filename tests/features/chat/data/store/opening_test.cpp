/*
 * Checks how the store opens its SQLite file: when, on which thread, under which name, and what
 * callers learn when that fails. Most tests put a new store in the fixture, often with a callback
 * that supplies the path, and let the first real operation open the file. Others prepare the file
 * or the disk beforehand, or look at the database directly afterwards. The last ones cover work
 * still queued at destruction, two stores on one file, and the query plans.
 */
#include "core/config/build_settings.h"
#include "core/storage/session_store.h"
#include "features/chat/data/store/statements.h"
#include "store_fixture.h"
#include "support/disk/sqlite_disk.h"
#include "support/file_rights.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSemaphore>
#include <QThread>

#include <gmock/gmock.h>

#include <atomic>
#include <cerrno>
#include <string>

namespace quorvia::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using StoreOpening = StoreFixture;

// Empty batches and blank ids leave nothing to do, so they must not create the file. A read does
// open it, and the callback records the thread on which the path was asked for.
TEST_F(StoreOpening, WaitsForRealWorkAndHappensOffTheUiThread) {
    std::atomic<QThread*> opener = nullptr;
    store.emplace(clock, [&] {
        opener = QThread::currentThread();
        return path;
    });
    put({});
    await(store->deleteMessages(scope, {" ", ""}));
    await(store->deleteMessagesByLocalIds(scope, {" "}));
    EXPECT_FALSE(QFile::exists(path));

    recent();
    EXPECT_NE(opener, QThread::currentThread());
    EXPECT_EQ(file().integer("PRAGMA user_version"), 2);
    EXPECT_EQ(file().integer("SELECT journal_mode = 'wal' FROM pragma_journal_mode"), 1);
}

TEST_F(StoreOpening, EachProfileHasItsOwnFile) {
    // The profile is shared by the whole process, so it is put back even if the test ends early;
    // later tests would otherwise use profile 3.
    const auto restore = qScopeGuard([] { SessionStore::configureProfile({}); });
    store.emplace(clock);
    put({received(1)});
    SessionStore::configureProfile({"--kiv-profile=3"});
    store.emplace(clock);
    EXPECT_EQ(shown(), "");

    const QString folder = BuildSettings::current().supportFolder;
    EXPECT_TRUE(QFile::exists(folder + "/kiv_chat_cache_v1.db"));
    EXPECT_TRUE(QFile::exists(folder + "/kiv_chat_cache_v1_profile_3.db"));
}

TEST_F(StoreOpening, AFailureReachesAllWhoWaitedAndTheNextCallTriesAgain) {
    QSemaphore allQueued;
    std::atomic<int> attempts = 0;
    // The first attempt yields a folder, which SQLite cannot open as a database; later ones yield
    // the real path.
    store.emplace(clock, [&, folder = testPath("")] {
        if (++attempts > 1) {
            return path;
        }
        // Holds the first opening until both calls are queued. Without this it might fail before
        // the read is made, and the read would start a second attempt.
        allQueued.acquire();
        return folder;
    });
    const Task<> write = store->upsertMessages(scope, {received(1)});
    const Task<ChatSyncState> read = store->readSyncState(scope);
    allQueued.release();
    EXPECT_EQ(awaitFailure<DatabaseException>(write).message(), awaitFailure<DatabaseException>(read).message());
    EXPECT_EQ(attempts, 1);

    put({received(2)});
    EXPECT_EQ(shown(), "m2");
    EXPECT_EQ(attempts, 2);
}

// Only room on the disk or the right to write can mend these, so they name the folder for the user.
TEST_F(StoreOpening, AFailureForWantOfRoomOrRightsNamesTheFolder) {
    // A folder that may not be written, with no file yet or with one written before.
    const QString locked = testPath("locked");
    const QString written = testPath("written");
    QDir().mkpath(locked);
    QDir().mkpath(written);
    // Puts a database into the second folder while it can still be written, and closes it before
    // the rights are taken away.
    store.emplace(clock, [written] { return written + "/messages.db"; });
    put({received(1)});
    store.reset();
    for (const QString& folder : {locked, written}) {
        // Both guards end with each pass, so the next folder starts without them.
        const ReadOnlyFolder readOnly(folder);
        const ActingAsOther other;
        store.emplace(clock, [folder] { return folder + "/messages.db"; });
        const DatabaseException failure = awaitFailure<DatabaseException>(store->upsertMessages(scope, {received(2)}));
        EXPECT_EQ(failure.unwritableFolder(), folder) << failure.what();
    }

    sqlite::Database full(path);
    full.execute("CREATE TABLE filler (bytes TEXT)");
    // The limit belongs to this connection, so the rows go through it too. At SQLite's usual page
    // size of 4096 bytes, four pages hold 16384 bytes, and eight rows of 4000 characters need
    // more.
    EXPECT_EQ(full.integer("PRAGMA max_page_count = 4"), 4);
    try {
        for (int row = 0; row < 8; ++row) {
            full.execute("INSERT INTO filler VALUES (?1)", QString(4000, u'x'));
        }
        ADD_FAILURE() << "the file took every row";
    } catch (const DatabaseException& failure) {
        EXPECT_EQ(failure.unwritableFolder(), QFileInfo(path).absolutePath());
    }

    // Otherwise the operating system's error number says whether room or rights are wanting. Once writes work again,
    // the connection takes them.
    const std::pair<int, bool> systemErrors[] = {{EDQUOT, true}, {EIO, false}};
    // EDQUOT means that the user's quota is used up, which is want of room. EIO is a fault of the
    // device, so no folder is named.
    for (const auto& [systemError, wanting] : systemErrors) {
        const QString file = testPath(u"failing-%1.db"_s.arg(systemError));
        // Optional, so that the failures can be ended while the database stays open for the second
        // try.
        std::optional<FailingWrites> writes(systemError);
        sqlite::Database database(file);
        try {
            database.execute("CREATE TABLE later (bytes TEXT)");
            ADD_FAILURE() << "the write went through";
        } catch (const DatabaseException& failure) {
            EXPECT_EQ(failure.unwritableFolder(),
                      wanting ? std::optional(QFileInfo(file).absolutePath()) : std::nullopt)
                << systemError;
        }
        writes.reset();
        database.execute("CREATE TABLE later (bytes TEXT)");
    }

    // 8192 bytes of "x" are no SQLite header. More room or rights would not mend that, so no
    // folder is named.
    const QString damaged = testPath("damaged.db");
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(8192, 'x'));
    file.close();
    store.emplace(clock, [damaged] { return damaged; });
    EXPECT_EQ(awaitFailure<DatabaseException>(store->loadRecent(scope)).unwritableFolder(), std::nullopt);
}

// On a full disk the stored history is still shown; only the time of its reading goes unrecorded.
TEST_F(StoreOpening, PagesAreReadWhileTheDiskTakesNoWrites) {
    put(receivedRange(1, 40));
    const qint64 accessed = file().integer("SELECT last_access_at FROM chat_sync_state");
    store.reset();
    // Without this step a recorded access would carry the same time as the old one, and the last
    // check would prove nothing.
    clock.advance(1s);
    const FailingWrites writes(ENOSPC);
    reopen();
    const QList<KivMessage> newest = recent();
    EXPECT_EQ(textsOf(newest), textsOf(receivedRange(11, 40)));
    ASSERT_FALSE(newest.isEmpty());
    EXPECT_EQ(textsOf(await(store->loadOlder(scope, newest.first()))), textsOf(receivedRange(1, 10)));
    awaitFailure<DatabaseException>(store->upsertMessages(scope, {received(41)}));
    EXPECT_EQ(file().integer("SELECT last_access_at FROM chat_sync_state"), accessed);
}

// The files are a version 1 without the content column, a version 1 that already has it, and a
// newer version 3. Each time m1 must survive, and so must the tombstone that keeps message 2 away.
TEST_F(StoreOpening, OtherVersionsAreBroughtToVersion2WithoutLoss) {
    put({received(1)});
    await(store->deleteMessages(scope, {"2"}));
    const std::vector<std::vector<std::string_view>> files = {
        {"ALTER TABLE chat_message_tombstone DROP COLUMN content", "PRAGMA user_version = 1"},
        {"PRAGMA user_version = 1"},
        {"PRAGMA user_version = 3"},
    };
    for (const auto& statements : files) {
        SCOPED_TRACE(statements.front());
        reopen();
        // The file has to be changed before the put below, the first operation asked of the
        // reopened store.
        for (const std::string_view statement : statements) {
            file().execute(statement);
        }
        put({received(2)});
        EXPECT_EQ(shown(), "m1");
        EXPECT_EQ(file().integer("PRAGMA user_version"), 2);
    }
}

// The first two tasks are dropped at once, yet their work still runs. Only the right order gives
// "m2": clearing first would leave "m1 m2", and clearing last would leave nothing.
TEST_F(StoreOpening, QueuedWorkIsFinishedInOrderWhenTheStoreGoes) {
    store->upsertMessages(scope, {received(1)});
    store->clearConversation(scope);
    const Task<> last = store->upsertMessages(scope, {received(2)});
    store.reset();
    // SQLite removes this file when the last connection closes, so the reset has waited for the
    // queue and for the closing.
    EXPECT_FALSE(QFile::exists(path + "-wal"));
    await(last);
    reopen();
    EXPECT_EQ(shown(), "m2");
}

TEST_F(StoreOpening, TwoStoresCanShareOneFile) {
    SqliteChatMessageStore other(clock, [this] { return path; });
    std::vector<Task<>> writes;
    // Odd ids go to one store and even ids to the other, all queued before the first wait, so the
    // two connections may meet at the lock. Neither may fail or lose a row.
    for (int mid = 1; mid <= 30; ++mid) {
        writes.push_back((mid % 2 == 0 ? other : *store).upsertMessages(scope, {received(mid)}));
    }
    for (const Task<>& write : writes) {
        await(write);
    }
    EXPECT_EQ(textsOf(recent()), textsOf(receivedRange(1, 30)));
}

TEST_F(StoreOpening, PagesAndPruningUseTheirIndexes) {
    // Creates the file with its tables and indexes, which the plans below depend on.
    recent();
    const auto planOf = [this](std::string_view statement) {
        const std::string explain = "EXPLAIN QUERY PLAN " + std::string(statement);
        sqlite::Database database = file();
        std::string plan;
        for (sqlite::Query step = database.query(explain); step.next();) {
            // Column 3 of EXPLAIN QUERY PLAN holds the readable description of each step.
            plan += step.utf8(3).toStdString() + '\n';
        }
        return plan;
    };
    using namespace message_store::sql;
    for (const std::string_view statement : {kNewestPage, kOlderPage, kOldestMid, kNewestMid, kPruneConversation}) {
        // A temporary B-tree would mean that SQLite sorts the rows itself because the index does
        // not deliver them in order.
        EXPECT_THAT(planOf(statement), AllOf(HasSubstr("idx_chat_message_window"), Not(HasSubstr("TEMP B-TREE"))));
    }
    EXPECT_THAT(planOf(kPruneGlobal), HasSubstr("USING INDEX idx_chat_message_updated"));
    // SEARCH means that an index narrows the rows, where SCAN would read them all.
    EXPECT_THAT(planOf(kChatsWithUnsentRows), AllOf(HasSubstr("SEARCH"), Not(HasSubstr("TEMP B-TREE"))));
}

} // namespace
} // namespace quorvia::testing
