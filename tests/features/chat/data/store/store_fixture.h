/*
 * Gives store tests a fresh view of one database file, builders for messages and short ways to
 * write and read them. Asynchronous store calls are awaited here, so a test reads as plain steps.
 */
#pragma once

#include "features/chat/data/store/chat_message_store.h"
#include "features/chat/data/store/database.h"
#include "support/environment.h"
#include "support/fake_clock.h"
#include "support/waiting.h"

#include <gtest/gtest.h>

#include <optional>

namespace quorvia::testing {

/// A store on a real file, with a second connection through which a test looks at the file or damages it.
class StoreFixture : public ::testing::Test {
protected:
    // The body runs after the member initialisers, so path and clock exist by the time the store
    // is built.
    StoreFixture() { reopen(); }

    // emplace destroys the old store before it builds the next on the same path, so what a test
    // reads afterwards has to come from the file.
    void reopen() {
        store.emplace(clock, [path = path] { return path; });
    }

    static KivMessage received(qint64 mid, const Json& more = {}) {
        return KivMessage::fromJson(Json::object({{"mid", mid}, {"c", "m" + QString::number(mid)}}).merge(more));
    }
    // Both ends are included: 3 to 5 gives m3, m4 and m5. A first above last gives an empty list.
    static QList<KivMessage> receivedRange(qint64 first, qint64 last) {
        QList<KivMessage> messages;
        for (qint64 mid = first; mid <= last; ++mid) {
            messages.append(received(mid));
        }
        return messages;
    }
    // Has a localId and no mid unless more supplies one; the text equals the localId, so shown()
    // names the message.
    static KivMessage unsent(const QString& localId, const Json& more = {}) {
        return KivMessage::fromJson(
            Json::object({{"localId", localId}, {"c", localId}, {"isLocal", true}}).merge(more));
    }

    static QStringList textsOf(const QList<KivMessage>& messages) {
        QStringList texts;
        for (const KivMessage& message : messages) {
            texts.append(message.text());
        }
        return texts;
    }

    void put(const QList<KivMessage>& messages, BatchKind kind = BatchKind::complete) {
        await(store->upsertMessages(scope, messages, kind));
    }
    QList<KivMessage> recent() { return await(store->loadRecent(scope)); }
    /// The newest page's texts, separated by blanks.
    QString shown() { return textsOf(recent()).join(' '); }

    [[nodiscard]] sqlite::Database file() const { return sqlite::Database(path); }

    // Declared before store, as path is, and so destroyed after it.
    FakeClock clock;
    const QString path = testPath("messages.db");
    const ChatCacheScope scope{.tenantKey = "e1|https://api.example.com", .ownerUid = "7", .chatKey = "-42"};
    std::optional<SqliteChatMessageStore> store;
};

} // namespace quorvia::testing
