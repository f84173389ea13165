/*
 * Checks what is kept of a favourite, a mass sending and a system notice when their maps are
 * incomplete or nested. A favourite is followed from a message to its stored map and back, then
 * from a server envelope whose content may itself be JSON text. Mass sendings are checked for the
 * summary of their targets and the media that fits their kind. Where the current time matters a
 * FakeClock is alive in the test; it isn't passed to the code, yet the results show its time.
 */
#include "features/chat/domain/chat_models.h"
#include "support/fake_clock.h"
#include "support/printers.h"

#include <gtest/gtest.h>

namespace quorvia::testing {
namespace {

KivFavorite favorite(const char* literal) {
    return KivFavorite::fromServerJson(json(literal));
}

KivMassSendRecord broadcast(const char* literal) {
    return KivMassSendRecord::fromJson(json(literal));
}

TEST(Favorite, IsMadeFromAMessageStoredAndReadBack) {
    // The odd 7 microseconds show up in createdAt, which proves that the stored time isn't cut to
    // milliseconds.
    const FakeClock clock(FakeClock::kStart + 7us);
    const KivMessage voice =
        KivMessage::fromJson(json(R"({"mid": 9, "ct": 4, "fromNick": "张三", "time": 17, "touid": 6})"));
    const KivFavorite made =
        KivFavorite::fromMessage(voice, KivChat::fromJson(json(R"({"groupid": 8, "name": "研发"})")));

    // The first argument ends up as localOnly. Content is taken out of both comparisons; the
    // summary and the link id further down check the message that was read back from it.
    const Json stored = made.copyWith(true, {.remoteId = "r1"}).toStoredJson();
    EXPECT_EQ(Json(stored).remove("content"), json(R"({"localId": "mid:9", "remoteId": "r1", "messageKey": "mid:9",
        "chatlinkid": "-8", "chatName": "研发", "fromType": 2, "fromId": "8", "category": 4,
        "createdAt": "2026-06-17T10:30:00.000007", "localOnly": true})"));
    const KivFavorite read = KivFavorite::fromJson(stored);
    EXPECT_EQ(read.toStoredJson().remove("content"), Json(stored).remove("content"));
    EXPECT_EQ(std::tuple(read.summary(), read.message.chatlinkid()), std::tuple("[语音]", "-8"));

    // In a peer chat the sender id comes from the message's touid, 6, and not from the chat's id,
    // 3.
    EXPECT_EQ(KivFavorite::fromMessage(voice, KivChat::fromJson(json(R"({"id": 3})"))).fromId, "6");
    // The content adds other spellings for the same facts: msgtype is 3 although ct is 4, and t is
    // text.
    EXPECT_EQ(favoriteContentForMessage(voice),
              voice.toStoredJson().with({{"msgtype", 3}, {"nick", "张三"}, {"t", "17"}}));
}

TEST(Favorite, FromTheServerIsCompletedFromItsEnvelope) {
    // The envelope's category and title fill in what the content lacks, even when the content
    // can't be parsed. With no id at all, clientmsgid gives "local:a"; failing that, link id, uid,
    // time and text are joined, as in 3:5:17:你好.
    const struct {
        const char* map;
        QString id;
        int category;
        QString summary;
    } cases[] = {
        {R"({"id": 1, "category": 5, "content": "{\"c\": \"x\"}"})", "1", 5, "[视频]"},
        {R"({"cid": 1, "category": 9, "content": "{broken", "title": "标题"})", "1", 9, "标题"},
        {R"({"content": {"ct": 6, "clientmsgid": "a"}})", "local:a", 6, "[图片]"},
        {R"({"chatLinkId": 3, "text": "你好", "content": {"uid": 5, "t": 17}})", "3:5:17:你好", 1, "你好"},
    };
    for (const auto& [map, id, category, summary] : cases) {
        const KivFavorite read = favorite(map);
        EXPECT_EQ(std::tuple(read.id, read.category, read.summary()), std::tie(id, category, summary)) << map;
    }
}

TEST(Favorite, ItsTimeIsReadInEveryFormOrBecomesNow) {
    const FakeClock clock;
    // Text without a zone is kept as local time, text with an offset is turned into UTC. Numbers
    // are seconds or milliseconds and come out as local time, here eight hours ahead of UTC. A
    // number out of range or an unreadable word gives the clock's time.
    const std::pair<Json, QString> cases[] = {
        {"2023/11/15 06:13:20", "2023-11-15T06:13:20.000"},
        {"2023-11-15T06:13:20+08:00", "2023-11-14T22:13:20.000Z"},
        {1'700'000'000, "2023-11-15T06:13:20.000"},
        {1'700'000'000'123, "2023-11-15T06:13:20.123"},
        {9'223'372'036'854'775'807, "2026-06-17T10:30:00.000"},
        {"soon", "2026-06-17T10:30:00.000"},
    };
    for (const auto& [time, stored] : cases) {
        EXPECT_EQ(KivFavorite::fromJson(Json::object({{"create_time", time}})).toStoredJson()["createdAt"], stored);
    }
}

TEST(Favorite, AnAccountStickerIsAFlaggedImage) {
    // The flag and the address lie in the first entry of c, the sticker id beside c.
    const KivFavorite sticker =
        favorite(R"({"category": 6, "content": {"stickerId": 4, "c": [{"isSticker": 1, "initurl": "/s"}]}})");
    EXPECT_TRUE(isAccountStickerFavorite(sticker));
    EXPECT_EQ(accountStickerRemoteUrl(sticker), "/s");
    EXPECT_EQ(accountStickerId(sticker), "4");
    // Neither half is enough: first an image without the flag, then the flag on a favourite of
    // category 1.
    EXPECT_FALSE(isAccountStickerFavorite(favorite(R"({"category": 6, "content": {"c": {"url": "/s"}}})")));
    EXPECT_FALSE(isAccountStickerFavorite(favorite(R"({"category": 1, "content": {"issticker": true}})")));
}

TEST(Broadcast, SummarisesItsTargets) {
    // Names win over num, with groups before people. A positive num wins over the id lists; with
    // num 0 the ids are counted, 2 + 1 = 3, blanks left out.
    const std::pair<const char*, QString> cases[] = {
        {R"({"nicks": "张三", "groups": "研发, 市场", "num": 9})", "研发、市场、张三"},
        {R"({"num": 9, "uids": "1"})", "9 个对象"},
        {R"({"num": 0, "uids": "1, ,2", "groupIds": "3"})", "3 个对象"},
        {"{}", "群发对象"},
    };
    for (const auto& [map, summary] : cases) {
        EXPECT_EQ(broadcast(map).targetSummary(), summary);
    }
    EXPECT_EQ(broadcast(R"({"uids": "3，1\u30002; 3；"})").friendIdList(), QStringList({"3", "1", "2"}));
}

TEST(Broadcast, FindsTheMediaOfItsKind) {
    // For an image a cover goes before the url. File may be a map, JSON text or a bare path, and a
    // null file lets fileinfo step in. Seconds are found even where there is no path, but without
    // a contenttype neither path nor length is given.
    const struct {
        const char* map;
        std::optional<QString> image;
        std::optional<QString> audio;
        qint64 seconds;
    } cases[] = {
        {R"({"contenttype": 6, "file": "{\"url\": \"/i\", \"coverurl\": \"/c\"}"})", "/c", {}, 0},
        {R"({"contenttype": 6, "msg": "/bare"})", "/bare", {}, 0},
        {R"({"contenttype": 4, "file": null, "fileinfo": [{"initUrl": "/a", "duration": 7}]})", {}, "/a", 7},
        {R"({"contenttype": 4, "file": "/bare", "seconds": "3"})", {}, "/bare", 3},
        {R"({"contenttype": 4, "file": {"seconds": 5}})", {}, {}, 5},
        {R"({"contenttype": 4, "file": "{\"duration\": 2}"})", {}, {}, 2},
        {R"({"file": {"url": "/i", "seconds": 7}})", {}, {}, 0},
    };
    for (const auto& [map, image, audio, seconds] : cases) {
        const KivMassSendRecord record = broadcast(map);
        EXPECT_EQ(std::tuple(record.imagePath(), record.audioPath(), record.audioDurationSeconds()),
                  std::tie(image, audio, seconds))
            << map;
    }
}

// An id alone isn't enough, and a blank title or the text "null" counts as nothing.
TEST(SystemNotice, NeedsSomethingToShow) {
    EXPECT_TRUE(KivSystemNotice::fromJson(json(R"({"c": "停机维护"})")).isValid());
    EXPECT_FALSE(KivSystemNotice::fromJson(json(R"({"id": 1, "title": " ", "content": "null"})")).isValid());
}

} // namespace
} // namespace quorvia::testing
