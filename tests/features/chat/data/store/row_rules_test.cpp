/*
 * Pins down three rules that decide how messages are stored: the key made from a server address,
 * the number a message is sorted by, and the effect of a tombstone. The cases run as tables on
 * in-memory values, so no database is opened. The last two rules take a KivMessage built from JSON
 * text.
 */
#include "features/chat/data/store/message_rows.h"
#include "features/chat/data/store/tenant_key.h"
#include "support/printers.h"

#include <gtest/gtest.h>

namespace quorvia::testing {
namespace {

using namespace message_store;

TEST(TenantKey, KeepsItsForm) {
    // Scheme and host are lowercased but a path keeps its case; user, query, fragment and trailing
    // slashes go. Port 443 is dropped for https and kept for http. An address without a scheme, or
    // one that doesn't parse, is lowercased whole.
    const struct {
        QString address;
        QString key;
    } cases[] = {
        {" HTTPS://API.Example.com/ ", "e1|https://api.example.com"},
        {"https://user@api.example.com:443/Im//?a=1#b", "e1|https://api.example.com/Im"},
        {"http://api.example.com:80", "e1|http://api.example.com"},
        {"http://api.example.com:443", "e1|http://api.example.com:443"},
        {"https://api.example.com:8443/企 业", "e1|https://api.example.com:8443/%E4%BC%81%20%E4%B8%9A"},
        {"API.example.com/Path/", "e1|api.example.com/path/"},
        {"https://[Bad", "e1|https://[bad"},
    };
    for (const auto& [address, key] : cases) {
        EXPECT_EQ(buildChatCacheTenantKey(address, " e1 "), key);
    }
    EXPECT_EQ(buildChatCacheTenantKey("", "  "), "enterprise-unknown|");
}

TEST(MessageRows, SortByServerIdThenByTimeThenByThePresent) {
    const Instant now(1'800'000'000'000'000us);
    // A usable mid is the value itself. Otherwise the time in microseconds is used plus 3, which
    // is 1003 modulo 1000. A mid of 0, of letters or of 2^63 doesn't count. 99999999999 is read as
    // seconds, 100000000000 as milliseconds.
    const struct {
        const char* message;
        qint64 value;
    } cases[] = {
        {R"({"mid": 105, "t": 1700000000})", 105},
        {R"({"mid": 0, "t": 1700000000})", 1'700'000'000'000'003},
        {R"({"mid": "abc", "t": 1700000000000})", 1'700'000'000'000'003},
        {R"({"mid": "9223372036854775808", "t": 99999999999})", 99'999'999'999'000'003},
        {R"({"t": 100000000000})", 100'000'000'000'003},
        {R"({"t": "2023-11-14 22:13:20.000010Z"})", 1'700'000'000'000'013},
        {R"({"t": 9223372036854775807})", -997},
        {R"({"t": "soon"})", 1'800'000'000'000'003},
        {R"({"isLocal": true})", 4'000'800'000'000'000'003},
    };
    for (const auto& [message, value] : cases) {
        EXPECT_EQ(messageSortValue(KivMessage::fromJson(json(message)), 1003, now), value) << message;
    }
}

TEST(MessageRows, ATombstoneChangesOnlyACopyThatDoesNotKnowOfIt) {
    using enum MessageOperation;
    // A recall overrides a local edit, but a message already recalled keeps its own notice and
    // gains no status. An edit with empty text marks the message and leaves its text.
    const struct {
        const char* message;
        MessageTombstone tombstone;
        QString text;
        Json status;
    } cases[] = {
        {R"({"c": "old", "localStatus": "edited"})", {recall, "notice"}, "notice", "recalled"},
        {R"({"c": "own notice", "recalled": true})", {recall, "notice"}, "own notice", {}},
        {R"({"c": "old"})", {edit, ""}, "old", "edited"},
        {R"({"c": "newer", "localStatus": "edited"})", {edit, "older"}, "newer", "edited"},
    };
    for (const auto& [message, tombstone, text, status] : cases) {
        const KivMessage stored = withTombstone(KivMessage::fromJson(json(message)), tombstone).value();
        EXPECT_EQ(stored.text(), text) << message;
        EXPECT_EQ(stored.raw()["localStatus"], status) << message;
    }
}

} // namespace
} // namespace quorvia::testing
