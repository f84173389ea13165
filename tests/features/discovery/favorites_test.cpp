#include "features/discovery/ui/favorites/favorite_list_page.h"
#include "features/discovery/ui/favorites/favorite_shelf.h"
#include "shared/components/image/zoomable_image.h"
#include "standin/chat/chat.h"
#include "standin/chat/media/samples.h"
#include "standin/chat/state/wire.h"
#include "support/auth/auth_fixture.h"
#include "support/printers.h"
#include "support/services/fake_shell.h"
#include "support/ui/ui_driver.h"

#include <algorithm>

namespace quorvia::testing {
namespace {

namespace samples = standin::chat::samples;
namespace wire = standin::chat::wire;

const QString kList = "/user/collectList";

// Builds an entry whose age is given in minutes, where a higher number is newer. The name becomes
// the local id, so a test can tell which of two entries with the same remote id survived a merge.
KivFavorite favorite(int minute, const QString& remoteId, const QString& name = {}) {
    return {.id = name, .remoteId = remoteId, .messageKey = "key", .createdAt = {Instant(minute * 1min)}};
}

// Keeps the order of the list, so a comparison checks the sorting along with the content.
QStringList idsOf(const QList<KivFavorite>& favorites) {
    QStringList ids;
    for (const KivFavorite& entry : favorites) {
        ids.append(entry.id);
    }
    return ids;
}

// The page holds a single entry, so it counts as the complete list. Remote id 7 is taken from the
// server, 8 is dropped because the server no longer lists it, and the entry without a remote id
// stays. The newest comes first: minute 3 before minute 1.
TEST(FavoriteRules, AShortPageWinsOverTheCacheButForLocalEntries) {
    const auto merged = mergeFavorites({favorite(1, "7", "server")},
                                       {favorite(1, "7", "stale"), favorite(2, "8", "gone"), favorite(3, "", "local")});
    EXPECT_EQ(idsOf(merged), QStringList({"local", "server"}));
}

TEST(FavoriteRules, AFullPageKeepsOlderCachedEntriesUpToTwoHundred) {
    QList<KivFavorite> all;
    for (int minute = 250; minute > 0; --minute) {
        all.append(favorite(minute, QString::number(minute), QString::number(minute)));
    }
    // The page holds minutes 250 to 151 and the cache 200 to 1. The overlap from 200 to 151 counts
    // once, which makes 250 entries, and the cut at 200 leaves minutes 250 to 51.
    EXPECT_EQ(idsOf(mergeFavorites(all.mid(0, 100), all.mid(50))), idsOf(all.mid(0, 200)));
}

TEST(FavoriteRules, ShowsATimeAsItWasWritten) {
    EXPECT_EQ(favoriteTimeText(parseIsoTime("2026-01-02T03:04:05").value()), "2026-01-02 03:04");
    // The zone mark does not shift the time: both spellings show 03:04, and the seconds are left
    // out.
    EXPECT_EQ(favoriteTimeText(parseIsoTime("2026-01-02T03:04:05Z").value()), "2026-01-02 03:04");
}

class FavoriteScreens : public AuthTest {
protected:
    // The friendship has to exist before a colleague's message can be collected, and it is made
    // before the sign-in so that the client starts with it.
    FavoriteScreens() {
        chat.friends.befriend(me.id, colleague.id);
        window.signIn(me);
    }

    // Stores a message of the colleague's thread the way the server keeps a favourite, with the
    // whole message as text in its content. No request is made, so the client learns of it only
    // when it loads the list.
    void collect(standin::Id mid) {
        const auto& link = chat.state.link(me.id, standin::toUser(colleague.id));
        const auto& message = link.thread->messages.at(mid);
        collected().push_back({.id = chat.state.nextId(),
                               .category = int(message.type),
                               .content = wire::text(wire::message(chat.state, link, message)),
                               .text = wire::summary(message),
                               .source = standin::toUser(colleague.id),
                               .time = message.time});
    }
    void collectText(const QString& text) { collect(chat.say(colleague.id, standin::toUser(me.id), text)); }
    void collectFile(standin::ContentType type, const QString& name, const QByteArray& bytes) {
        collect(chat.sendFile(colleague.id, standin::toUser(me.id), type, name, bytes));
    }
    /// Refuses every spelling of the path, since the client tries them all.
    standin::Script& refuse(const QString& path, const QString& reason) {
        const auto matches = [path](const standin::Request& request) { return request.path.contains(path); };
        return server.script("*").when(matches).reply(Reply::fail(reason)).always();
    }
    std::vector<standin::chat::Favorite>& collected() { return chat.state.mailbox(me.id).favorites; }

    standin::Chat& chat = server.family<standin::Chat>();
    FakeShell shell;
    UiDriver ui;
};

TEST_F(FavoriteScreens, OpensEachKindAndRemovesOne) {
    collectText("周五下午三点评审");
    collectFile(standin::ContentType::Image, "山.png", samples::landscape(1));
    collectFile(standin::ContentType::Voice, "留言.wav", samples::voice(1));
    collectFile(standin::ContentType::Video, "演示.avi", samples::video(1, 1));
    ui.push(new FavoriteListPage(state()));

    ui.click(containing("[图片]"));
    auto* image = dynamic_cast<ZoomableImage*>(ui.widget("图片"));
    ASSERT_TRUE(image);
    // The wheel is turned much further than one step, and the scale has to end at exactly 0.5.
    ui.wheel("图片", 20);
    EXPECT_EQ(image->scale(), 0.5);
    ui.shoot("favorites/image");
    ui.back();

    ui.click(containing("[视频]"));
    ui.click("使用系统播放器打开");
    ASSERT_EQ(shell.opened.size(), 1);
    EXPECT_TRUE(shell.opened.first().startsWith("http"));
    ui.shoot("favorites/video");
    ui.back();

    // Set only after the video has been opened, since it makes the shell turn down what it is
    // asked to open from here on.
    shell.refuses = true;
    ui.click(containing("[语音]"));
    ui.click("播放语音");
    EXPECT_TRUE(ui.seesMessage(containing("打开语音失败：")));
    ui.back();
    ui.shoot("favorites/list");

    // Stays in force until it is cancelled, so the entry has to remain listed for the second
    // attempt.
    standin::Script& refusal = refuse("/user/delCollect", "暂时无法取消");
    ui.click(Target("取消收藏").beside("周五下午三点评审"));
    EXPECT_TRUE(ui.seesMessage("暂时无法取消"));
    refusal.cancel();
    ui.click(Target("取消收藏").beside("周五下午三点评审"));
    EXPECT_TRUE(ui.seesMessage("已取消收藏"));
    EXPECT_FALSE(ui.has("周五下午三点评审"));
    // Four favourites were collected and one was removed, on the server as well as in the list.
    EXPECT_EQ(collected().size(), 3U);
}

TEST_F(FavoriteScreens, ShowsTheCacheWhileTheServerIsDownButOnlyToItsOwner) {
    collectText("周五下午三点评审");
    // The first visit fills the cache. Without it there would be nothing to show once the list
    // request is refused.
    ui.push(new FavoriteListPage(state()));
    ui.waitFor("周五下午三点评审");
    ui.back();

    refuse(kList, "服务维护中");
    ui.push(new FavoriteListPage(state()));
    EXPECT_TRUE(ui.sees("已显示本地收藏，服务器收藏暂时无法同步"));
    ui.click("周五下午三点评审");
    EXPECT_TRUE(ui.sees("收藏详情"));
    // Leaves the detail and the list in one go, so that no page of the first user is open when the
    // account changes.
    ui.navigator().popToFirst();

    // The refusal is still in force, so the colleague's page has only the cache to fall back on.
    // It has to come up empty and give the server's reason instead of showing the first user's
    // entries.
    await(state().logout());
    await(inTime(state().login(colleague.loginName, colleague.password)));
    ui.push(new FavoriteListPage(state()));
    EXPECT_TRUE(ui.sees("服务维护中"));
    EXPECT_TRUE(ui.sees("暂无收藏内容"));
    ui.shoot("favorites/empty");
}

TEST_F(FavoriteScreens, ALoadDoesNotBringBackWhatWasRemovedMeanwhile) {
    collectText("周五下午三点评审");
    const auto shelf = std::make_shared<FavoriteShelf>(state());
    await(shelf->synchronize());
    // Holds the second load while the entry is removed, so its reply comes in after the removal
    // has finished.
    standin::Script& slow = server.script(kList).hold();
    const Task<> load = heldAt(slow, [&] { return shelf->synchronize(); });
    await(shelf->remove(shelf->entries().first()));
    slow.release();
    await(load);
    EXPECT_TRUE(shelf->entries().isEmpty());

    // A new shelf starts from what was stored locally, which shows that the late load did not
    // write the entry back to the cache either.
    const auto next = std::make_shared<FavoriteShelf>(state());
    await(next->restore());
    EXPECT_TRUE(next->entries().isEmpty());
}

TEST_F(FavoriteScreens, AShelfAsksNothingMoreOnceAnotherUserHasSignedIn) {
    collectText("周五下午三点评审");
    const auto shelf = std::make_shared<FavoriteShelf>(state());
    await(shelf->synchronize());
    const KivFavorite kept = shelf->entries().first();
    await(state().logout());
    await(inTime(state().login(colleague.loginName, colleague.password)));
    // Clears the log after the change of user, so that only requests made by the old shelf's
    // attempts are looked at.
    server.forgetRequests();

    // The client now carries the colleague's cookie, whose empty list would replace the shelf.
    const auto attempt = [](const Task<>& task) {
        // An attempt may fail or simply end. Only its end matters here, so a failure is accepted
        // and the checks follow once the task is done.
        task.ignoreFailure();
        waitUntil([&task] { return task.isDone(); });
    };
    attempt(shelf->synchronize());
    attempt(shelf->remove(kept));
    EXPECT_FALSE(std::ranges::any_of(server.requests(),
                                     [](const standin::Request& request) { return request.path.contains("Collect"); }));
    // The shelf keeps its entry in spite of both attempts, and the server still holds the first
    // user's favourite.
    EXPECT_EQ(idsOf(shelf->entries()), QStringList{kept.id});
    EXPECT_EQ(collected().size(), 1U);
}

} // namespace
} // namespace quorvia::testing
