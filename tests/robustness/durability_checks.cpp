/*
 * Compares a data folder with what a writer process reported as done, and a restarted device's
 * conversations with the texts typed before. In the folder checks each kind of write counts up
 * from 0, and the last completed number, or -1 for none, decides what must be found. Values and
 * log events also carry their round, so leftovers of other rounds do not count. Failures go to
 * gtest, and an ASSERT leaves just the helper it stands in, so the checks after that helper still
 * run.
 */
#include "durability_checks.h"

#include "base/files.h"
#include "base/json.h"
#include "core/storage/session_store.h"
#include "features/chat/data/store/chat_message_store.h"
#include "features/chat/data/store/database.h"
#include "features/chat/domain/message/message.h"
#include "support/fake_clock.h"
#include "support/waiting.h"

#include <QDir>
#include <QHash>
#include <QSet>

#include <gtest/gtest.h>

#include <optional>

namespace quorvia::testing {
namespace {

// Write number n belongs to key n % 40, so a long round overwrites its keys again and again.
constexpr int kPreferenceKeys = 40;

/// The round and number that a written value starts with.
std::pair<QString, int> writtenBy(const QString& value) {
    const QStringList parts = value.split('|');
    // All three parts are required, so that a value cut off inside its number, such as "r1|12"
    // from "r1|123|text", gives -1 instead of passing for write 12. As -1 is below any completed
    // number, the callers' comparisons then fail.
    return parts.size() < 3 ? std::pair{QString(), -1} : std::pair{parts[0], parts[1].toInt()};
}

void expectPreferences(const QString& folder, const QString& round, int last) {
    FakeClock clock;
    const auto store = std::make_shared<SessionStore>(SessionStore::Location{folder, 1}, clock);
    EXPECT_EQ(await(store->readString(SessionStore::kRecoveredAtKey)), std::nullopt) << "the file had to be recovered";
    // In a short round the keys above last were not reached yet. With last at -1 only the recovery
    // check above remains.
    for (int key = 0; key < kPreferenceKeys && key <= last; ++key) {
        // The highest number up to last that falls on this key: for last 95 and key 10, 85 % 40 is
        // 5, which gives 90; key 20 gives 60.
        const int completed = last - (last - key) % kPreferenceKeys;
        const std::optional<QString> value = await(store->readString("kiv.robustness." + QString::number(key)));
        ASSERT_TRUE(value) << "key " << key << " lost, last completed write " << completed;
        const auto [writtenRound, number] = writtenBy(*value);
        EXPECT_EQ(writtenRound, round) << "key " << key;
        // A higher number is fine, since a write can reach the file before it is reported.
        EXPECT_GE(number, completed) << "key " << key << " holds an older value";
    }
}

void expectMessages(const QString& folder, const QString& round, int last) {
    const QString path = QDir(folder).filePath("messages.db");
    {
        // The block closes this connection and its queries before the store opens the same file.
        sqlite::Database file(path);
        sqlite::Query check = file.query("PRAGMA integrity_check");
        ASSERT_TRUE(check.next());
        EXPECT_EQ(check.text(0), "ok");
        QSet<qint64> mids;
        sqlite::Query rows = file.query("SELECT mid FROM chat_message_cache WHERE chat_key = ?1", round);
        while (rows.next()) {
            mids.insert(rows.text(0).toLongLong());
        }
        // Text number n has mid n + 1, so after write 4 the mids 1 to 5 must all be there. The
        // search ends at the first gap, so a lost tail gives one failure and not one for each
        // message.
        for (qint64 mid = 1; mid <= last + 1; ++mid) {
            if (!mids.contains(mid)) {
                ADD_FAILURE() << "message " << mid << " lost, last completed write " << last + 1;
                break;
            }
        }
    }
    // The client's own opening replays what the write-ahead log holds.
    FakeClock clock;
    SqliteChatMessageStore store(clock, [path] { return path; });
    const ChatCacheScope scope{.tenantKey = "e1|https://api.example.com", .ownerUid = "7", .chatKey = round};
    const QList<KivMessage> recent = await(store.loadRecent(scope));
    if (last >= 0) {
        ASSERT_FALSE(recent.isEmpty());
        EXPECT_GE(writtenBy(recent.last().text()).second, last);
    }
    // The stored sync position has to cover the last completed message too. With last at -1 the
    // bound is 0, which an empty position meets, as toLongLong() turns it into 0.
    EXPECT_GE(await(store.readSyncState(scope)).serverLastMid.toLongLong(), last + 1);
}

void expectLog(const QString& folder, const QString& round, int last) {
    const QString path = QDir(folder).filePath("quorvia-operation.jsonl");
    // A missing file counts as no lines, which fails below only if events are expected.
    const QList<QByteArray> lines = QFile::exists(path) ? readFile(path).split('\n') : QList<QByteArray>();
    QSet<int> logged;
    for (qsizetype index = 0; index < lines.size(); ++index) {
        // The newline after the last event leaves an empty piece behind.
        if (lines[index].isEmpty()) {
            continue;
        }
        const Json event = Json::parse(lines[index]);
        // Lines of other rounds must be whole too, though only those of the given round are
        // counted.
        if (!event.isObject()) {
            ADD_FAILURE() << "log line " << index + 1 << " is broken: " << lines[index].left(120).toStdString();
            continue;
        }
        const Json& details = event["details"];
        if (event["category"].asString() == "robustness" && details["round"].asString() == round) {
            // An event without a number goes in as -1, which the search from 0 never asks for.
            logged.insert(static_cast<int>(details["n"].asInteger().value_or(-1)));
        }
    }
    for (int n = 0; n <= last; ++n) {
        if (!logged.contains(n)) {
            ADD_FAILURE() << "log event " << n << " lost, last completed write " << last;
            break;
        }
    }
}

// Failure is tested first, so a failed message counts as failed even if it has a mid. A message
// without a mid is "still sending" whatever its sending flag says.
QString stateOf(const KivMessage& message) {
    if (messageSendFailed(message)) {
        return "failed";
    }
    return message.mid() && !message.sending() ? "delivered" : "still sending";
}

/// The texts typed for the peer stand in the order in which they were typed, whether delivered or failed.
void expectInTypedOrder(const QList<KivMessage>& messages, standin::Id peer, const QList<TypedText>& typed) {
    QHash<QString, qsizetype> placeOf;
    for (qsizetype place = 0; place < messages.size(); ++place) {
        placeOf.insert(messages[place].text(), place);
    }
    std::optional<TypedText> before;
    for (const TypedText& text : typed) {
        if (text.peer != peer || !placeOf.contains(text.text)) {
            continue;
        }
        // Compares with the nearest text typed before that shows here. For A, B and C at places 0,
        // 2 and 1, B passes and C is reported, because 1 < 2.
        if (before && placeOf[text.text] < placeOf[before->text]) {
            const KivMessage& later = messages[placeOf[text.text]];
            const KivMessage& earlier = messages[placeOf[before->text]];
            ADD_FAILURE() << "“" << text.text.toStdString() << "” (" << stateOf(later).toStdString() << ", "
                          << later.time().toStdString() << ") stands before “" << before->text.toStdString() << "” ("
                          << stateOf(earlier).toStdString() << ", " << earlier.time().toStdString()
                          << "), which was typed before it";
        }
        before = text;
    }
}

} // namespace

void expectTypedTextsKept(ChatDevice& restarted, const QList<standin::Id>& peers, const QList<TypedText>& latest,
                          const QList<TypedText>& earlier) {
    for (const standin::Id peer : peers) {
        restarted.open(standin::toUser(peer));
        // The server's copy of a text may be on any page, and must not show beside a failed one.
        restarted.loadAllOlderMessages();
        QMap<QString, QList<KivMessage>> shown;
        for (const KivMessage& message : restarted->messages()) {
            shown[message.text()].append(message);
        }
        // Texts of all peers are looked up, and an absent one passes here with no states; absence
        // is judged below.
        for (const TypedText& text : earlier + latest) {
            QStringList states;
            for (const KivMessage& copy : shown.value(text.text)) {
                states.append(stateOf(copy));
            }
            EXPECT_LE(states.size(), 1) << "“" << text.text.toStdString() << "” shows " << states.size()
                                        << " times: " << states.join(", ").toStdString();
        }
        // An earlier text only has to be there; its state is not checked, unlike that of the
        // latest ones.
        for (const TypedText& text : earlier) {
            if (text.peer == peer && shown.value(text.text).isEmpty()) {
                ADD_FAILURE() << "the text “" << text.text.toStdString() << "” of an earlier round, typed for peer "
                              << peer << ", is gone";
            }
        }
        // The earlier texts go first, because the check takes the order of the list as the order
        // of typing.
        expectInTypedOrder(restarted->messages(), peer, earlier + latest);
        for (const TypedText& text : latest) {
            const QList<KivMessage> copies = shown.value(text.text);
            if (text.peer != peer) {
                EXPECT_TRUE(copies.isEmpty()) << "“" << text.text.toStdString() << "” shows with peer " << peer
                                              << ", not in its own conversation with " << text.peer;
            } else if (copies.isEmpty()) {
                ADD_FAILURE() << "the text “" << text.text.toStdString() << "” typed for peer " << peer << " is gone";
            } else {
                const QString state = stateOf(copies.first());
                EXPECT_TRUE(state == "delivered" || state == "failed")
                    << "the text “" << text.text.toStdString() << "” is " << state.toStdString();
            }
        }
        restarted.close();
    }
}

void expectCompletedWritesKept(const QString& folder, const QString& round, const WriterProcess& writer,
                               LogWrites log) {
    EXPECT_TRUE(writer.otherLines().isEmpty()) << writer.otherLines().join('\n').toStdString();
    expectPreferences(folder, round, writer.lastCompleted("preferences"));
    expectMessages(folder, round, writer.lastCompleted("messages"));
    // Where events may be skipped, -1 turns off the search for lost ones, while a broken line
    // still fails.
    expectLog(folder, round, log == LogWrites::kept ? writer.lastCompleted("log") : -1);
}

} // namespace quorvia::testing
