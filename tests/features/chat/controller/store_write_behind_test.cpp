#include "features/chat/data/cache/local_write_alarm.h"
#include "features/chat/data/chat_repository.h"
#include "features/chat/data/controller/state/open_conversation.h"
#include "features/chat/data/store/chat_message_store.h"
#include "support/core/test_client.h"
#include "support/disk/sqlite_disk.h"
#include "support/environment.h"
#include "support/fake_clock.h"
#include "support/printers.h"
#include "support/standin/test_server.h"
#include "support/waiting.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <memory>

namespace quorvia::testing {
namespace {

using ::testing::ElementsAre;

/// The write-behind over a real store on a disk that refuses writes at the test's word.
class WriteBehind : public ::testing::Test {
protected:
    static KivMessage received(qint64 mid, const QString& text) {
        return KivMessage::fromJson(Json::object({{"mid", mid}, {"c", text}, {"chatlinkid", "-42"}}));
    }
    /// An own text that failed, which the store keeps until the server's copy settles it.
    static KivMessage failed(const QString& text) {
        return KivMessage::fromJson(
            Json::object({{"localId", text}, {"c", text}, {"isLocal", true}, {"failed", true}, {"chatlinkid", "-42"}}));
    }
    /// The server's copy of the own text that `failed(clientId)` made.
    static KivMessage copyOf(const QString& clientId, qint64 mid) {
        return KivMessage::fromJson(Json::object(
            {{"mid", mid}, {"c", clientId}, {"clientmsgid", clientId}, {"uid", "7"}, {"chatlinkid", "-42"}}));
    }
    static MessageTombstone edit(const QString& text) { return {.operation = MessageOperation::edit, .content = text}; }
    static QStringList textsOf(const QList<KivMessage>& messages) {
        QStringList texts;
        for (const KivMessage& message : messages) {
            texts.append(message.text());
        }
        return texts;
    }

    /// Shows `messages` in the open conversation and hands its list to the store at once.
    void showAndFlush(const QList<KivMessage>& messages) {
        open.setMessages(messages);
        open.publish();
        open.flushCache();
    }

    /// What the store holds of the conversation.
    QStringList stored() { return textsOf(await(context.messageCache().cachedMessages(chat, "7"))); }

    /// Runs once, at the next write that the store takes after refusing one, before it starts on the next.
    void whenWritable(std::function<void()> then) { once(&LocalWriteAlarm::writable, std::move(then)); }
    /// Runs once, at the first write that the store refuses, before it starts on the next.
    void whenRefused(std::function<void()> then) { once(&LocalWriteAlarm::raised, std::move(then)); }

    template <class Signal>
    void once(Signal signal, std::function<void()> then) {
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = QObject::connect(&repository->localWriteAlarm(), signal, [connection, then = std::move(then)] {
            QObject::disconnect(*connection);
            then();
        });
    }

    SqliteDisk disk;
    FakeClock clock;
    SeededRandom random;
    TestServer server;
    TestClient client{server};
    const std::shared_ptr<ChatRepository> repository = std::make_shared<ChatRepository>(
        SessionApi{client.api},
        std::make_shared<SqliteChatMessageStore>(clock, [path = testPath("messages.db")] { return path; }), "acme");
    SessionContext context{repository, nullptr, AuthSession{.userId = "7"}, clock, random};
    StoreWriteBehind writeBehind{context};
    OpenConversation open{context, writeBehind};
    const KivChat chat = KivChat::fromJson(Json::object({{"chatlinkid", "-42"}, {"uid", "8"}}));
};

// A refused edit is made again before the edits that follow it, and never after them: the newest one stays, whatever
// becomes of each attempt.
TEST_F(WriteBehind, AnOlderEditNeverComesBackOverANewerOne) {
    open.open(chat);
    showAndFlush({received(1, "原文")});
    ASSERT_THAT(stored(), ElementsAre("原文"));

    disk.failWrites(ENOSPC);
    awaitFailure<std::exception>(writeBehind.changeStored(chat, {"1"}, edit("一")));
    disk.failWrites(0);
    // The retry of the first edit is taken, and the disk is full again for what comes after it.
    whenWritable([this] { disk.failWrites(ENOSPC); });
    const Task<> newer = writeBehind.changeStored(chat, {"1"}, edit("二"));
    open.cacheMessages();
    open.flushCache();
    awaitFailure<std::exception>(newer);
    settle();
    EXPECT_THAT(textsOf(writeBehind.withRefusedChanges(chat, {received(1, "原文")})), ElementsAre("二"));

    disk.failWrites(0);
    clock.advance(StoreWriteBehind::kWriteRetry);
    settle();
    EXPECT_THAT(stored(), ElementsAre("二"));
}

// The list that the user leaves after a clear is taken while the clear is refused: it is written again after the
// clear, which would otherwise take it along when it is made again.
TEST_F(WriteBehind, AListTakenWhileAClearIsRefusedComesBackAfterIt) {
    open.open(chat);
    showAndFlush({received(1, "旧")});
    ASSERT_THAT(stored(), ElementsAre("旧"));

    disk.failWrites(ENOSPC);
    whenRefused([this] { disk.failWrites(0); });
    const Task<> cleared = open.clearHistory(chat);
    open.setMessages({failed("新")});
    open.cacheMessages();
    open.close();
    awaitFailure<std::exception>(cleared);
    // The list's write tells that there is room, so the clear is made again at once, and the list after it.
    settle();
    EXPECT_THAT(stored(), ElementsAre("新"));
    clock.advance(StoreWriteBehind::kWriteRetry);
    settle();
    EXPECT_THAT(stored(), ElementsAre("新"));
}

// The server withdraws the open conversation's history while its last list waits to be written again. A step of the
// conversation that comes before the list that the withdrawal leaves is handed over, as a delete whose answer was
// waiting, makes the waiting steps again: what it writes again is that list, never the withdrawn history.
TEST_F(WriteBehind, AWithdrawnHistoryIsNeverWrittenBack) {
    open.open(chat);
    showAndFlush({received(1, "旧")});
    disk.failWrites(ENOSPC);
    showAndFlush({received(1, "旧"), failed("新")});
    settle();
    ASSERT_TRUE(writeBehind.writeFailed(chat));
    disk.failWrites(0);

    const Task<> withdrawn = open.withdrawHistory({failed("新")});
    const Task<> deleted = writeBehind.changeStored(chat, {"5"});
    await(withdrawn);
    await(deleted);
    settle();
    EXPECT_THAT(stored(), ElementsAre("新"));
}

// Two own texts failed, and the later one reached the server first: their copies settle them in a list that the store
// refuses. What is read back meanwhile, as at the next opening, has each copy where the server ranks it, as the list
// had it, and not where its unsent row stood.
TEST_F(WriteBehind, ACopyThatSettlesARowIsReadBackWhereTheServerRanksIt) {
    open.open(chat);
    open.setMessages({received(1, "前"), failed("甲"), failed("乙")});
    open.publish();
    open.flushCache();
    ASSERT_THAT(stored(), ElementsAre("前", "甲", "乙"));

    disk.failWrites(ENOSPC);
    open.setMessages({received(1, "前"), copyOf("乙", 2), copyOf("甲", 3)});
    open.publish();
    open.flushCache();
    open.close();
    settle();
    ASSERT_TRUE(writeBehind.writeFailed(chat));

    const QList<KivMessage> read = await(context.messageCache().cachedMessages(chat, "7"));
    EXPECT_THAT(textsOf(writeBehind.withRefusedChanges(chat, read)), ElementsAre("前", "乙", "甲"));
}

} // namespace
} // namespace quorvia::testing
