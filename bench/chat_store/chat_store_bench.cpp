/*
 * Times the SQLite message store on a file that already holds 40 conversations of 500 messages,
 * 20,000 rows. FullStore writes them through upsertMessages, and batchOf and scopeOf give the same
 * content for the same number each time. One benchmark reads pages of a conversation in the
 * middle. The other adds new conversations and compares the store with timeBareWrite, which puts
 * the same rows into a second, equally filled file by plain statements.
 */
#include "base/clock.h"
#include "features/chat/data/store/chat_message_store.h"
#include "features/chat/data/store/message_rows.h"
#include "features/chat/data/store/schema.h"
#include "features/chat/data/store/statements.h"
#include "support/figures.h"
#include "support/waiting.h"

#include <QTemporaryDir>

#include <vector>

namespace quorvia::bench {
namespace {

using testing::await;

constexpr int kBatchSize = 500;
constexpr int kConversations = 40;

ChatCacheScope scopeOf(int conversation) {
    return {
        .tenantKey = "10086|https://api.example.com", .ownerUid = "20001", .chatKey = QString::number(-conversation)};
}

QList<KivMessage> batchOf(int conversation) {
    QList<KivMessage> messages;
    for (int index = 0; index < kBatchSize; ++index) {
        // The id ranges of conversations meet without overlapping: conversation 1 gets 1,000,500
        // to 1,000,999 and conversation 2 starts at 1,001,000. The time is derived from the id, so
        // a higher conversation number also means newer messages.
        const qint64 mid = 1'000'000 + conversation * kBatchSize + index;
        messages.append(KivMessage::fromServerJson(Json::object({
            {"mid", mid},
            {"chatlinkid", -conversation},
            {"g", conversation},
            {"f", 20'000 + index % 20},
            {"nick", "王小明"},
            {"avatar", "/user/avatar/20/0001/3f9a6c.jpg"},
            {"ct", 1},
            {"c", "下午三点在二号会议室评审新版方案，请提前看一下文档。"},
            {"t", 1'780'000'000'000 + mid},
            {"sendbysys", 2},
        })));
    }
    return messages;
}

/// A store whose file holds as many rows as it may.
struct FullStore {
    explicit FullStore(const QString& path) : store(Clock::current(), [path] { return path; }) {
        for (int conversation = 1; conversation <= kConversations; ++conversation) {
            await(store.upsertMessages(scopeOf(conversation), batchOf(conversation)));
        }
    }

    SqliteChatMessageStore store;
};

/// Times only what SQLite needs to take the rows, which are encoded beforehand.
void timeBareWrite(Samples& samples, sqlite::Database& database, int conversation) {
    struct Row {
        QByteArray key;
        QByteArray mid;
        qint64 sortValue;
        QByteArray payload;
    };
    std::vector<Row> rows;
    for (const KivMessage& message : batchOf(conversation)) {
        rows.push_back({message_store::messageKey(message).toUtf8(), message.mid()->toUtf8(),
                        message.mid()->toLongLong(), message.toStoredJson().toUtf8()});
    }
    const ChatCacheScope scope = scopeOf(conversation);
    const QByteArray tenant = scope.tenantKey.toUtf8();
    const QByteArray owner = scope.ownerUid.toUtf8();
    const QByteArray chat = scope.chatKey.toUtf8();
    const qint64 now = Clock::current().nowMs();
    samples.time([&] {
        // One transaction takes the whole batch; otherwise SQLite would commit each of the 500
        // rows on its own.
        database.transaction([&] {
            for (const Row& row : rows) {
                database.execute(message_store::sql::kWriteMessage, tenant, owner, chat, row.key, row.mid, row.mid,
                                 row.sortValue, false, row.payload, now);
            }
        });
    });
}

void pages(benchmark::State& state) {
    // Declared first, so the folder is removed only after the store that uses its file is gone.
    const QTemporaryDir folder;
    FullStore full(folder.filePath("store.db"));
    // Index 250 of 500, id 1,010,250, which leaves 250 earlier messages in the same conversation
    // for loadOlder.
    const KivMessage anchor = batchOf(20).at(kBatchSize / 2);
    Samples recent;
    Samples older;
    for ([[maybe_unused]] auto iteration : state) {
        recent.time([&] { await(full.store.loadRecent(scopeOf(20))); });
        older.time([&] { await(full.store.loadOlder(scopeOf(20), anchor)); });
    }
    reportAtMost("Message store: loadRecent, median", recent.median(), 2, "ms");
    reportAtMost("Message store: loadOlder, median", older.median(), 2, "ms");
}
BENCHMARK(pages)->Iterations(200);

/// Each batch is a new conversation, so the file's oldest 500 rows have to go.
void batches(benchmark::State& state) {
    const QTemporaryDir folder;
    FullStore full(folder.filePath("store.db"));
    // Filling bare.db through a store of its own gives both files the same rows to begin with, so
    // the ratio compares like with like.
    const FullStore twin(folder.filePath("bare.db"));
    sqlite::Database bareFile = message_store::openDatabase(folder.filePath("bare.db"));
    Samples stored;
    Samples bare;
    int conversation = kConversations;
    for ([[maybe_unused]] auto iteration : state) {
        // Numbers go on from 41, past the 40 that filled the file, so these messages are new to
        // both files.
        const QList<KivMessage> batch = batchOf(++conversation);
        stored.time([&] { await(full.store.upsertMessages(scopeOf(conversation), batch)); });
        timeBareWrite(bare, bareFile, conversation);
        // Pruning with the limit of 20,000 rows runs outside the timing, so the bare figure holds
        // the writes alone.
        bareFile.execute(message_store::sql::kPruneGlobal, kConversations * kBatchSize);
    }
    reportAtMost("Message store: 500 messages with pruning, median", stored.median(), 25, "ms");
    reportAtMost("Message store: the same against a bare transaction", stored.median() / bare.median(), 3, "times");
}
BENCHMARK(batches)->Iterations(60);

} // namespace
} // namespace quorvia::bench
