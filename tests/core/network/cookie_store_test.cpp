/*
 * Runs the cookie handling from a reply's Set-Cookie to the preferences file and back. Two plain
 * functions are checked first; the rest goes through a fixture in which a client calls a scripted
 * server and a fake host answers the requests to protect the value. The tests look at three places
 * that can disagree: the Cookie header the server received, the header the client would send next,
 * and the raw file on disk. A restart of the client separates what was stored from what lived only
 * in memory.
 */
#include "base/files.h"
#include "core/network/api/cookie_store.h"
#include "core/platform/host_channel.h"
#include "core/storage/local_write_observer.h"
#include "support/core/test_client.h"
#include "support/core/unwritable_preferences.h"
#include "support/environment.h"
#include "support/host/fake_host.h"
#include "support/standin/test_server.h"
#include "support/waiting.h"

#include <gmock/gmock.h>

#include <optional>

namespace quorvia::testing {
namespace {

using standin::Reply;
using ::testing::ElementsAre;

TEST(Cookies, MergeInPlaceAndDropAttributes) {
    // Each row merges one Set-Cookie text into the same three cookies. A replaced cookie keeps its
    // place and a new one goes to the end. A newline separates cookies, and so does a comma before
    // a new name=value, but the comma inside the Expires date does not. An empty value is kept as
    // "a=", and text without an equals sign changes nothing.
    const std::pair<QString, QString> cases[] = {
        {"tio_session=new==; Path=/; HttpOnly", "a=1; tio_session=new==; b=2"},
        {"c=3; Expires=Wed, 21 Oct 2026 07:28:00 GMT; Path=/\nd=4", "a=1; tio_session=old; b=2; c=3; d=4"},
        {"c=3; Path=/, a=", "a=; tio_session=old; b=2; c=3"},
        {"nonsense", "a=1; tio_session=old; b=2"},
    };
    for (const auto& [setCookie, merged] : cases) {
        EXPECT_EQ(mergeCookies("a=1; tio_session=old; b=2", setCookie), merged);
    }
    // The name has to match as a whole, so x_tio_session is passed over, and the value runs on
    // past its own equals sign.
    EXPECT_EQ(sessionCookieOf("x_tio_session=1; tio_session=a=b"), "a=b");
    EXPECT_EQ(sessionCookieOf("a=1"), std::nullopt);
}

/// What the client reports of its local writes, in order.
struct RecordedWrites final : LocalWriteObserver {
    // The exception is dropped, so the expected lists compare only the outcome and the name of the
    // file.
    void failed(const QString& file, const std::exception&) override { reports << "failed " + file; }
    void succeeded(const QString& file) override { reports << "succeeded " + file; }

    QStringList reports;
};

// The client is built from the server and declared last, so it is destroyed before the server, the
// connection and the host.
class CookieStoreTest : public ::testing::Test {
protected:
    // Scripts one reply and starts one call; the caller has to await the task. The cookie comes
    // with the reply, so the Cookie header of this same call cannot hold it yet.
    Task<Json> callThatSets(const QString& name, const QString& value) {
        server.script("/set").reply(Reply::ok().withCookie(name, value));
        return client.api->postForm("/set");
    }
    // Reads the file itself and not the store, so it shows what has really reached the disk.
    static QByteArray preferences() { return readFile(testPath("support/kiv_preferences_profile_1.json")); }

    FakeHost host;
    HostConnection connection{host};
    TestServer server;
    TestClient client{server};
};

TEST_F(CookieStoreTest, SurvivesARestartWithoutLyingInTheClear) {
    // The cookies come with a refused call on purpose: a reply that ends in an exception still has
    // its cookies captured.
    server.script("/login").reply(
        Reply::fail("错误").withStatus(403).withCookie("tio_session", "s3cret").withCookie("lb", "7"));
    awaitFailure<ApiException>(client.api->postForm("/login"));
    EXPECT_TRUE(preferences().contains("kiv.cookie"));
    EXPECT_FALSE(preferences().contains("s3cret"));

    client.restart();
    // Sets lb to the value it already has. The merged text stays the same, so nothing is sealed
    // again and the host's calls stay at two.
    await(callThatSets("lb", "7"));
    EXPECT_EQ(server.lastRequest("/set").header("Cookie"), "tio_session=s3cret; lb=7");
    EXPECT_EQ(await(client.api->cookieValue()), "s3cret");
    EXPECT_EQ(host.calls().size(), 2) << "one sealing and one unsealing";
}

TEST_F(CookieStoreTest, ARemovedOrUnreadableValueMeansNoCookie) {
    await(callThatSets("tio_session", "a"));
    // The key is removed from the store directly, not through the client, and the client must
    // still notice.
    await(client.store->remove("kiv.cookie"));
    EXPECT_EQ(await(client.api->cookieHeader()), std::nullopt);

    // Neither text was sealed by the client. Both must read as no cookie, without an exception,
    // and a cookie lying there as plain text is not accepted.
    for (const QString stored : {"tio_session=clear", "Zm9yZWlnbg=="}) {
        await(client.store->writeString("kiv.cookie", stored));
        EXPECT_EQ(await(client.api->cookieHeader()), std::nullopt);
    }
}

TEST_F(CookieStoreTest, StaysInMemoryWhenItCannotBeProtected) {
    host.script("protectCredential", [](const auto&) { return host_api::Error{"dpapi_protect_failed", {}}; });
    await(callThatSets("tio_session", "s3cret"));
    await(callThatSets("lb", "7"));
    EXPECT_EQ(await(client.api->cookieHeader()), "tio_session=s3cret; lb=7");
    EXPECT_FALSE(preferences().contains("s3cret"));
    // The cookie was kept in memory only, yet removing its key ends that copy too.
    await(client.store->remove("kiv.cookie"));
    EXPECT_EQ(await(client.api->cookieHeader()), std::nullopt);

    await(callThatSets("tio_session", "s3cret"));
    // Nothing was written while the host refused, so a new client has nothing to read.
    client.restart();
    EXPECT_EQ(await(client.api->cookieHeader()), std::nullopt);
}

// On a full disk the cookie lives in memory, and the next write of the preferences that works takes it to the disk;
// the call that brought it has done its work.
TEST_F(CookieStoreTest, AFullDiskKeepsTheCookieUntilItCanBeWritten) {
    const auto writes = std::make_shared<RecordedWrites>();
    client.api->setLocalWriteObserver(writes);
    // Awaited before the disk fills up, so that the reports expected below come from the three
    // cookie calls alone.
    await(client.api->stableDeviceId());
    // Held in an optional so that reset() can make the preferences writable again in the middle of
    // the test.
    std::optional<UnwritablePreferences> full(std::in_place);
    await(callThatSets("tio_session", "s3cret"));
    await(callThatSets("lb", "7"));
    // The first cookie is sent from memory although its write failed; lb arrives only with the
    // reply to this request.
    EXPECT_EQ(server.lastRequest("/set").header("Cookie"), "tio_session=s3cret");

    full.reset();
    // The cookie does not change here, but its write is still owed, so this call gives the third
    // report, the one that succeeds.
    await(callThatSets("lb", "7"));
    EXPECT_THAT(writes->reports, ElementsAre("failed preferences", "failed preferences", "succeeded preferences"));
    client.restart();
    EXPECT_EQ(await(client.api->cookieHeader()), "tio_session=s3cret; lb=7");
}

// A sign-out on a full disk forgets the cookie at once and tells of the disk; its removal reaches the disk with room.
TEST_F(CookieStoreTest, AClearOnAFullDiskForgetsTheCookieAndIsWrittenOnceThereIsRoom) {
    const auto writes = std::make_shared<RecordedWrites>();
    client.api->setLocalWriteObserver(writes);
    await(callThatSets("tio_session", "s3cret"));
    std::optional<UnwritablePreferences> full(std::in_place);
    await(client.api->clearSession());
    EXPECT_EQ(await(client.api->cookieHeader()), std::nullopt);
    // The first report belongs to the call that set the cookie, the second to the sign-out.
    EXPECT_THAT(writes->reports, ElementsAre("succeeded preferences", "failed preferences"));

    full.reset();
    // No further cookie is needed: flushing the store is enough to write the removal that failed
    // before.
    await(client.store->flush());
    EXPECT_FALSE(preferences().contains("kiv.cookie"));
    client.restart();
    EXPECT_EQ(await(client.api->cookieHeader()), std::nullopt);
}

TEST_F(CookieStoreTest, CapturesKeepTheirOrderAndASignOutDropsThoseUnderWay) {
    const auto cookies = std::make_shared<CookieStore>(client.store);
    // Each capture is given the count of clears at the time its call began; a later clear makes
    // that count outdated. The captures are not awaited, yet they must apply in order: a=1, then
    // b=2, then a=3, which replaces a in its first place.
    cookies->capture("a=1", cookies->clears());
    cookies->capture("b=2", cookies->clears());
    cookies->capture("a=3", cookies->clears());
    EXPECT_EQ(await(cookies->header()), "a=3; b=2");

    await(cookies->clear());
    // These two take the count after the clear, so that clear does not drop them. The removal of
    // the key below must do it, while both are still under way.
    const Task<> protecting = cookies->capture("tio_session=late", cookies->clears());
    const Task<> queued = cookies->capture("b=late", cookies->clears());
    client.store->remove("kiv.cookie");
    await(whenAll(protecting, queued));
    EXPECT_EQ(await(cookies->header()), std::nullopt);
    EXPECT_FALSE(preferences().contains("kiv.cookie"));
}

// The reply of a call that was sent before a sign-out belongs to the session that ended; one sent after it sets again.
TEST_F(CookieStoreTest, AReplyToACallSentBeforeASignOutSetsNoCookie) {
    await(callThatSets("tio_session", "old"));
    standin::Script& late = server.script("/late").reply(Reply::ok().withCookie("tio_session", "late")).hold();
    const Task<Json> call = client.api->postForm("/late");
    // The server must already hold the request before the sign-out, or the call might count as
    // sent after it.
    waitUntil([&] { return late.waiting() == 1; });

    await(client.api->clearSession());
    late.release();
    await(call);
    EXPECT_EQ(await(client.api->cookieHeader()), std::nullopt);
    EXPECT_FALSE(preferences().contains("kiv.cookie"));

    await(callThatSets("tio_session", "new"));
    EXPECT_EQ(await(client.api->cookieValue()), "new");
}

// A call belongs to the session whose cookie it carries, though the sign-out comes before it has left.
TEST_F(CookieStoreTest, AReplyToACallThatCarriedTheEndedSessionSetsNoCookie) {
    await(callThatSets("tio_session", "old"));
    // Empties the memory, so the next call has to read the cookie from the store and the sign-out
    // can be queued behind that read.
    client.restart();
    await(client.api->stableDeviceId());
    server.script("/late").reply(Reply::ok().withCookie("tio_session", "late"));
    const Task<Json> call = client.api->postForm("/late");
    // Queued behind the call's own read, so it ends once the call holds the cookie and before the call is sent.
    std::optional<Task<>> signOut;
    client.api->cookieHeader().whenDone([&] { signOut = client.api->clearSession(); });
    await(call);
    // Stops the test if the callback has not run, since the next line dereferences the optional.
    ASSERT_TRUE(signOut);
    await(*signOut);
    // Proves that the call really carried the ended session; without this the missing cookie below
    // would show little.
    EXPECT_EQ(server.lastRequest("/late").header("Cookie"), "tio_session=old");
    EXPECT_EQ(await(client.api->cookieHeader()), std::nullopt);
    EXPECT_FALSE(preferences().contains("kiv.cookie"));
}

} // namespace
} // namespace quorvia::testing
