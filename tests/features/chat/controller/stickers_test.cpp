#include "controller_fixture.h"
#include "core/config/build_settings.h"
#include "features/chat/data/controller/library/local_files.h"
#include "standin/services/media.h"
#include "support/core/unwritable_preferences.h"

#include <QFile>

#include <optional>

namespace quorvia::testing {
namespace {

const QString kListPath = "/user/collectList";
const QString kUploadPath = "/sys/upload.tio_x";

class StickersTest : public ControllerTest {
protected:
    // The bytes depend on `face` alone, so adding the same face twice offers the same image. For
    // "smile" the file is `smile.bin` with the content `GIF89asmile`, and the sticker is still
    // stored as `.gif`, by its content.
    Task<KivSticker> add(ChatDevice& device, const QByteArray& face) {
        return device->saveStickerFile(newFile(face + ".bin", "GIF89a" + face), "");
    }

    /// The client tries three spellings of each of these endpoints.
    standin::Script& refuse(const QString& path) {
        // Matches on a part of the path, so that one script covers all the spellings. `path` is
        // captured by value because the script is used after this call has returned.
        const auto matches = [path](const standin::Request& request) { return request.path.contains(path); };
        return server.script("*").when(matches).reply(Reply::fail("出错了")).always();
    }

    // Gives the server's own list and not a copy, so a test can change the account behind the
    // client's back.
    std::vector<standin::chat::Favorite>& onAccount() { return chat.state.mailbox(me).favorites; }
};

TEST_F(StickersTest, AStickerFollowsTheAccountToAnotherDeviceAndLeavesItAgain) {
    const KivSticker sticker = await(add(app, "smile"));
    EXPECT_TRUE(sticker.accountSynced());
    EXPECT_TRUE(sticker.filePath.endsWith(sticker.id + ".gif"));
    EXPECT_EQ(await(add(app, "smile")), sticker);

    // Two devices share no folder.
    ChatDevice laptop{server, clock, me};
    // Both devices use the same folder in this test. Without the file the laptop has to fetch the
    // image from the server.
    QFile::remove(sticker.filePath);
    await(laptop->loadStickers());
    ASSERT_THAT(laptop->stickers(), SizeIs(1));
    EXPECT_EQ(readFile(laptop->stickers().first().filePath), "GIF89asmile");

    await(app->removeSticker(sticker));
    EXPECT_THAT(onAccount(), IsEmpty());
    // Puts back the file that the removal deleted, as if the laptop had its own copy, so that the
    // laptop's load has to delete it.
    writeFileAtomically(sticker.filePath, "GIF89asmile");
    await(laptop->loadStickers());
    EXPECT_THAT(laptop->stickers(), IsEmpty());
    EXPECT_FALSE(QFile::exists(sticker.filePath));
}

TEST_F(StickersTest, OneThatWasRemovedAndAddedAgainElsewhereKeepsItsFile) {
    await(add(app, "smile"));
    // The same image now stands on the account under another id. The load must take over the new
    // id and not delete the file along with the old entry.
    onAccount().front().id = 77;
    await(app->loadStickers());
    ASSERT_THAT(app->stickers(), SizeIs(1));
    EXPECT_EQ(app->stickers().first().remoteId, "77");
    EXPECT_TRUE(QFile::exists(app->stickers().first().filePath));
}

TEST_F(StickersTest, AFailedSyncKeepsTheStickerAndItsUpload) {
    standin::Script& refusal = refuse("addAccountSticker");
    EXPECT_EQ(awaitFailure(add(app, "smile")).message(), "已保存到本机，账号同步失败，请联网后重试");
    refusal.cancel();
    // The load after the restart completes the sync. The upload count stays at 1, so the address
    // of the first upload was kept and used again.
    app.restart();
    await(app->loadStickers());
    ASSERT_THAT(app->stickers(), SizeIs(1));
    EXPECT_TRUE(app->stickers().first().accountSynced());
    EXPECT_EQ(server.count(kUploadPath), 1);
}

TEST_F(StickersTest, ACopyFromBeforeTheStickerReachedTheAccountStillRemovesItThere) {
    standin::Script& refusal = refuse("addAccountSticker");
    awaitFailure(add(app, "smile"));
    ASSERT_THAT(app->stickers(), SizeIs(1));
    // This copy has no remote id, and the load below gives one only to the controller's own entry.
    // The removal must therefore find the account's entry without the help of the copy.
    const KivSticker unsynced = app->stickers().first();
    ASSERT_TRUE(unsynced.remoteId.isEmpty());
    refusal.cancel();
    await(app->loadStickers());
    ASSERT_THAT(onAccount(), SizeIs(1));

    await(app->removeSticker(unsynced));
    EXPECT_THAT(onAccount(), IsEmpty());
    EXPECT_THAT(app->stickers(), IsEmpty());
}

TEST_F(StickersTest, ChangesMadeDuringALoadHoldOverItsStaleList) {
    const KivSticker old = await(add(app, "old"));
    standin::Script& slow = server.script(kListPath).hold();
    const Task<> load = app->loadStickers();
    // The list was asked for before both changes, so its answer still has the old sticker and
    // lacks the new one. It must neither bring back the one nor drop the other.
    waitUntil([&] { return slow.waiting() == 1; });
    const KivSticker fresh = await(add(app, "new"));
    await(app->removeSticker(old));
    slow.release();
    await(load);
    EXPECT_THAT(app->stickers(), ElementsAre(fresh));
    EXPECT_TRUE(QFile::exists(fresh.filePath));
}

TEST_F(StickersTest, ALateSyncDoesNotBringARemovedStickerBack) {
    standin::Script& slow = server.script("/user/addAccountSticker").hold();
    const Task<KivSticker> added = add(app, "smile");
    waitUntil([&] { return slow.waiting() == 1; });
    // The sticker is listed before the account has answered, so it can be removed while its sync
    // is under way. The reload at the end shows that the late answer left nothing on the account
    // either.
    await(app->removeSticker(app->stickers().first()));
    slow.release();
    await(added);
    await(app->loadStickers());
    EXPECT_THAT(app->stickers(), IsEmpty());
}

TEST_F(StickersTest, AnAdditionOutlivesTheSessionAndLosesNoneThatWasNotLoadedYet) {
    await(add(app, "first"));
    app.restart();
    // Added without loading the list first, and the controller is replaced before it is done.
    // Writing only what this session knew would lose the first sticker.
    const Task<KivSticker> added = add(app, "second");
    app.restart();
    await(added);
    // With the account's list refused, the two stickers can only come from what the device has
    // stored.
    refuse("collectList");
    await(app->loadStickers());
    ASSERT_THAT(app->stickers(), SizeIs(2));

    // The refusal still holds, so the sticker goes because its file is missing and not because of
    // the account.
    QFile::remove(app->stickers().first().filePath);
    await(app->loadStickers());
    EXPECT_THAT(app->stickers(), SizeIs(1));
}

TEST_F(StickersTest, ARefusedRemovalCountsOnlyWhileTheAccountStillHasTheSticker) {
    const KivSticker sticker = await(add(app, "smile"));
    refuse("delCollect");
    EXPECT_EQ(awaitFailure(app->removeSticker(sticker)).message(), "出错了");
    EXPECT_THAT(app->stickers(), SizeIs(1));
    // The server goes on refusing, but the account no longer has the sticker. The same refusal now
    // counts as a completed removal.
    onAccount().clear();
    await(app->removeSticker(sticker));
    EXPECT_THAT(app->stickers(), IsEmpty());
}

TEST_F(StickersTest, ImagesOnTheServerAreImportedOnceAndLinkedWithoutAnUpload) {
    auto& media = server.family<standin::Media>();
    media.addCloudSticker("a.png", "one");
    // An image without content is not imported, so the first load counts 1 and not 2.
    media.addCloudSticker("empty.png", "");
    EXPECT_EQ(await(app->loadCloudStickers()), 1);
    EXPECT_EQ(await(app->loadCloudStickers()), 0);

    // The image is already on the server, so the sticker takes over its address and the upload
    // count stays at 0.
    const QString url = media.store("b.png", "two");
    const KivMessage image({.text = Json::object({{"url", url}}).encode(), .contentType = ContentType::kImage});
    EXPECT_EQ(await(app->saveImageMessageAsSticker(image)).remoteUrl, url);
    EXPECT_EQ(server.count(kUploadPath), 0);
}

// The message's `url` is a path on this device, which means nothing to the account, so the file
// has to be uploaded to get an address.
TEST_F(StickersTest, AnImageThatWasNeverSentIsUploadedAndNotLinkedByItsLocalPath) {
    const QString path = newFile("smile.gif", "GIF89asmile");
    const KivMessage echo({.text = Json::object({{"url", path}}).encode(),
                           .contentType = ContentType::kImage,
                           .localFilePath = path,
                           .isLocal = true});
    EXPECT_NE(await(app->saveImageMessageAsSticker(echo)).remoteUrl, path);
    EXPECT_EQ(server.count(kUploadPath), 1);
}

TEST_F(StickersTest, FavoritesAreCachedOnceEachAndARefusalReachesTheCaller) {
    chat.sayMany(peer, toUser(me), 3);
    app.start();
    app.open(toUser(peer));
    const QList<KivMessage> messages = app->messages();
    // An entry that cannot be parsed must not spoil the cache: it is skipped, and the favorites
    // beside it are kept.
    await(app.client.store->writeStringList("kiv.chat.favorites." + text(me), {"not json"}));
    // Both are saved at the same time, and neither write may lose the other's entry. Adding the
    // first once more must not make a second entry of it.
    await(whenAll(app->favoriteMessage(messages[0]), app->favoriteMessage(messages[1])));
    await(app->favoriteMessage(messages[0]));
    refuse("addCollect");
    EXPECT_EQ(awaitFailure(app->favoriteMessage(messages[2])).message(), "出错了");

    // Three messages give three entries. The refused one was the last to be added, so it stands
    // first and is marked as local only.
    const QList<KivFavorite> cached = await(app->loadFavorites());
    ASSERT_THAT(cached, SizeIs(3));
    EXPECT_TRUE(cached[0].localOnly);
    EXPECT_FALSE(cached[1].localOnly);
}

// The server has the favorite, so a disk that takes no copy of it is told, but is no failure of the action. The copy
// reaches the disk with the next write that works.
TEST_F(StickersTest, AFavoriteTheServerTookIsDoneThoughItsCopyCannotBeWritten) {
    chat.sayMany(peer, toUser(me), 2);
    app.start();
    app.open(toUser(peer));
    const QList<KivMessage> messages = app->messages();
    QStringList told;
    QObject::connect(&app->repository()->localWriteAlarm(), &LocalWriteAlarm::raised,
                     [&told](const QString& text) { told << text; });
    const QString folder = BuildSettings::current().supportFolder;
    // Held in an optional so that the failure can be ended halfway through the test by `reset()`.
    std::optional<UnwritablePreferences> full(std::in_place);
    await(app->favoriteMessage(messages[0]));
    EXPECT_THAT(onAccount(), SizeIs(1));
    EXPECT_THAT(told, ElementsAre(unwritableDataFolderMessage(folder)));

    full.reset();
    await(app->favoriteMessage(messages[1]));
    // A new store on the same folder reads what is on the disk, not what the client holds in
    // memory. Both favorites must be there, the one whose write failed included.
    const auto written = std::make_shared<SessionStore>(SessionStore::Location{.folder = folder}, clock);
    const QStringList cached = await(written->readStringList("kiv.chat.favorites." + text(me)));
    EXPECT_THAT(cached, SizeIs(2));
}

TEST(LocalFilesTest, TheSignatureOfAnImageHoldsOverItsName) {
    struct Case {
        QByteArray bytes;
        QString name;
        QString extension;
    };
    // Where the signature is complete it decides, as for `GIF87a` named `a.png`, which gives
    // `.gif`. `GIF89` lacks its last letter, so the name decides: `a.WEBP?b.png` is cut at the
    // question mark and put in lower case, which gives `.webp`. Only the first element names
    // `Case`, as the list takes its type from it.
    for (const auto& [bytes, name, extension] : {Case{"GIF87a", "a.png", ".gif"},
                                                 {"RIFF....WEBP", "", ".webp"},
                                                 {"\x89PNG\r\n\x1a\n", "", ".png"},
                                                 {"\xff\xd8\xff", "a.gif", ".jpg"},
                                                 {"GIF89", "a.WEBP?b.png", ".webp"},
                                                 {"other", "a.JPEG", ".jpg"}}) {
        EXPECT_EQ(local_files::stickerExtensionForBytes(bytes, name), extension) << bytes.constData();
    }
}

} // namespace
} // namespace quorvia::testing
