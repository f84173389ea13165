/*
 * Checks a chat message from the map it is read from to the words shown for it. First come
 * identity and storage: canonical keys, local ids, copies and the local file path. Then come the
 * readings built on these: content type, summary, media, quotes, system lines and time labels.
 * Tests that depend on the current time or on the uniqueness of ids create a FakeClock, so the
 * expected values don't vary with the day they run.
 */
#include "features/chat/domain/chat_models.h"
#include "features/chat/domain/message/message_timestamp.h"
#include "support/fake_clock.h"
#include "support/printers.h"

#include <gtest/gtest.h>

namespace quorvia::testing {
namespace {

KivMessage message(const char* literal) {
    return KivMessage::fromJson(json(literal));
}

TEST(Message, IsStoredWithCanonicalKeysOverItsOwnAndReadsBackTheSame) {
    // The second argument is the link id for a map that has none.
    const KivMessage read = KivMessage::fromJson(json(R"({"msgid": 77, "uid": 5, "html": " 你好 ", "sendNick": "张三",
        "msgtype": "1", "actAvatar": "/a.png", "sendtime": 1700000000, "unknown": {"x": [1.5]}})"),
                                                 "-9");
    // Known keys that are missing are added after the original ones, and those already there keep
    // their place, as uid does while turning into text. The original html keeps its blanks; c gets
    // the trimmed text.
    const QString stored = R"({"msgid":77,"uid":"5","html":" 你好 ","sendNick":"张三","msgtype":"1",)"
                           R"("actAvatar":"/a.png","sendtime":1700000000,"unknown":{"x":[1.5]},"localId":"77",)"
                           R"("chatlinkid":"-9","c":"你好","fromnick":"张三","ct":1,"mid":"77","avatar":"/a.png",)"
                           R"("time":"1700000000","isLocal":false,"sending":false,"recalled":false})";
    EXPECT_EQ(read.toStoredJson().encode(), stored);
    // Reading the stored form changes nothing, and the link id in the map wins over the argument
    // "other".
    EXPECT_EQ(KivMessage::fromJson(*Json::parse(stored), "other").toStoredJson().encode(), stored);
}

TEST(Message, MalformedMapsReadAsDistinctEmptyTexts) {
    // With time standing still, local ids taken from the time alone would be equal; the set must
    // still hold four.
    const FakeClock stopped;
    QSet<QString> localIds;
    for (const char* map : {"{}", "null", "[1]", R"({"mid": "null", "ct": {}, "c": null, "recalled": []})"}) {
        const KivMessage read = message(map);
        EXPECT_EQ(read.contentType(), ContentType::kText) << map;
        EXPECT_EQ(read.text(), "");
        EXPECT_FALSE(read.mid() || read.recalled() || read.quote() || firstMediaInfo(read));
        EXPECT_TRUE(isAsciiDigits(read.localId()));
        localIds.insert(read.localId());
    }
    EXPECT_EQ(localIds.size(), 4);
}

TEST(Message, AServerCannotNameALocalFile) {
    // A path is accepted from the app's own stored map, as the next check shows.
    const Json map = json(R"({"mid": 1, "ct": 3, "localFilePath": "C:/Windows/system32/cmd.exe"})");
    EXPECT_TRUE(KivMessage::fromJson(map).localFilePath());

    // The map is hidden as JSON text inside a favourite's content, so the path has to be removed
    // there as well. The third message has been stored and read again by the ordinary reader,
    // which would accept a path that had slipped through.
    const Json favorite = Json::object({{"content", map.encode()}});
    for (const KivMessage& read :
         {KivMessage::fromServerJson(map), KivFavorite::fromServerJson(favorite).message,
          KivFavorite::fromJson(KivFavorite::fromServerJson(favorite).toStoredJson()).message}) {
        EXPECT_FALSE(read.localFilePath());
        EXPECT_FALSE(read.toStoredJson().contains("localFilePath"));
    }
}

TEST(Message, ItsTypeAndSummaryFollowItsPayload) {
    // With ct 0, 1 or none, a payload's file ending decides the type, ignoring case and query;
    // failing that, a length key, even null, means voice and a cover means video. An explicit ct 3
    // stays. 4294967302 is 2^32 + 6 and is clamped, not cut to 6. A recall replaces the summary
    // but not the type. For calls, 86400 is still seconds, while 90000 is read as milliseconds and
    // gives 01:30; callDuration 1500 is 1.5 seconds, rounded to 00:02.
    const struct {
        const char* map;
        int type;
        QString summary;
    } cases[] = {
        {R"({"ct": 1, "c": "{\"url\": \"/a.MP4?x=1\"}"})", 5, "[视频]"},
        {R"({"ct": 3, "c": "{\"url\": \"/a.MP4?x=1\"}"})", 3, "[文件]"},
        {R"({"ct": 0, "ic": [{"filename": "a.jpeg"}]})", 6, "[图片]"},
        {R"({"c": {"url": "/a.amr"}})", 4, "[语音]"},
        {R"({"c": {"url": "/a", "seconds": null, "coverurl": "/b"}})", 4, "[语音]"},
        {R"({"c": {"url": "/a", "coverurl": "/b"}})", 5, "[视频]"},
        {R"({"c": "[微笑] a.png"})", 1, "[微笑] a.png"},
        {R"({"ct": 9})", 9, "[名片]"},
        {R"({"ct": 4294967302, "c": "x"})", 2147483647, "x"},
        {R"({"ct": 6, "localStatus": "recalled", "nick": "张三"})", 6, "张三撤回了一条消息"},
        {R"({"recalled": 1})", 1, "消息已撤回"},
        {R"({"recalled": true, "c": "你撤回了一条消息", "nick": "张三"})", 1, "你撤回了一条消息"},
        {R"({"status": "Recalled", "c": "x"})", 1, "x"},
        {R"({"ct": 11})", 11, "语音通话结束"},
        {R"({"c": {"calltype": 10}})", 1, "视频通话结束"},
        {R"({"c": {"calltype": 10, "hanguptype": 2}})", 1, "视频通话已拒接"},
        {R"({"c": {"hangUpType": 3}})", 1, "对方正在通话"},
        {R"({"ct": 10, "c": {"hanguptype": 8}})", 10, "对方不在线"},
        {R"({"ct": 10, "c": {"hanguptype": 9}})", 10, "视频通话未接听"},
        {R"({"ct": 11, "c": {"hanguptype": 10}})", 11, "语音通话已取消"},
        {R"({"ct": 11, "c": {"seconds": 86400}})", 11, "语音通话结束，通话时长 24:00:00"},
        {R"({"ct": 11, "c": {"duration": 5}, "seconds": 90000})", 11, "语音通话结束，通话时长 01:30"},
        {R"({"ct": 11, "c": {"callduration": 500}})", 11, "语音通话结束，通话时长 08:20"},
        {R"({"ct": 11, "callDuration": 1500})", 11, "语音通话结束，通话时长 00:02"},
    };
    for (const auto& [map, type, summary] : cases) {
        EXPECT_EQ(message(map).contentType(), type) << map;
        EXPECT_EQ(messageSummaryText(message(map)), summary) << map;
    }
}

TEST(Message, ACopyTakesEvenEmptyChangesAndKeepsItsIdentity) {
    const KivMessage original =
        message(R"({"mid": 1, "localId": "a", "c": "x", "avatar": "p", "sending": true, "t": 5})");
    // An empty text and a false flag are real changes; fields not named carry over.
    const KivMessage copy = original.copyWith(json(R"({"failed": true})"), {.text = "", .sending = false});
    // The map passed in replaces the original's map: the key t is gone, and its value lives on as
    // time.
    EXPECT_EQ(copy.toStoredJson(), json(R"({"failed": true, "localId": "a", "chatlinkid": "", "c": "", "uid": "",
        "ct": 1, "mid": "1", "avatar": "p", "time": "5", "isLocal": false, "sending": false, "recalled": false})"));
    EXPECT_TRUE(messageSendFailed(copy));
    EXPECT_FALSE(messageSendFailed(original));
    EXPECT_FALSE(copy == original);
}

TEST(Message, CarriesMedia) {
    // The sticker flag is found on the message although the media lies in c. The size exceeds 32
    // bits and must come through whole.
    const KivMediaInfo video = firstMediaInfo(message(R"({"isSticker": 1, "c": {"poster": "/p", "fileUrl": "/v",
        "hls_url": "/h", "title": "t", "duration": "12", "size": 5000000000}})"))
                                   .value();
    EXPECT_EQ(std::tie(video.url, video.coverUrl, video.hlsUrl, video.filename), std::tuple("/v", "/p", "/h", "t"));
    EXPECT_EQ(std::tie(video.seconds, video.size, video.isSticker), std::tuple(12, 5'000'000'000, true));

    // With no other address the cover serves as the url. A local file alone still gives media
    // information, but without a url.
    EXPECT_EQ(firstMediaInfo(message(R"({"c": {"coverurl": "/c"}})")).value().url, "/c");
    EXPECT_FALSE(firstMediaInfo(message(R"({"localFilePath": "/l"})")).value().url);
    // The ending is looked for before the question mark, so a .gif in the query doesn't count.
    EXPECT_TRUE(isAnimatedImagePath(" /a.GIF?x=.png"));
    EXPECT_FALSE(isAnimatedImagePath("/a.png?x=.gif"));
}

TEST(Message, QuotesAndIsQuoted) {
    // A type alone makes no quote. A nick alone makes one that isn't valid, so a caller has to
    // check isValid() as well.
    EXPECT_FALSE(message(R"({"quotemsgtype": 6})").quote());
    EXPECT_FALSE(message(R"({"quotenick": "张三"})").quote().value().isValid());
    EXPECT_EQ(message(R"({"quoteMid": 4, "quoteMsgType": "6"})").quote().value().quotemsgtype, 6);

    // The quoted content is the summary, since an image has no text, and the name falls back to
    // the uid.
    const KivQuoteInfo quote = KivQuoteInfo::fromMessage(message(R"({"mid": 4, "ct": 6, "uid": 8})"));
    EXPECT_EQ(std::tie(quote.quotemid, quote.quotemsgcontent, quote.quotemsgtype, quote.quotesrcnick),
              std::tuple("4", "[图片]", 6, "UID 8"));
}

TEST(Message, SystemLinesAreToldFromBubbles) {
    // ct 20 outweighs both sendbysys and a sysmsgkey. The friendship sentence counts as a system
    // line when there is no sender; with uid 1 it is something a person typed. A missing uid alone
    // isn't enough, as the last row shows.
    const std::pair<const char*, bool> cases[] = {
        {R"({"uid": 1, "recalled": true})", true},
        {R"({"uid": 1, "sendbysys": 1, "ct": 1})", true},
        {R"({"sendbysys": 1, "ct": 20, "sysmsgkey": "join"})", false},
        {R"({"uid": 1, "sysMsgKey": "join"})", true},
        {R"({"uid": 1, "event": "GroupNotice"})", true},
        {R"({"uid": 1, "isSystem": "yes"})", true},
        {R"({"c": "你们已经是好友了"})", true},
        {R"({"uid": 1, "c": "你们已经是好友了"})", false},
        {R"({"c": "你好"})", false},
    };
    for (const auto& [map, isSystem] : cases) {
        EXPECT_EQ(isSystemMessage(message(map)), isSystem) << map;
    }
}

TEST(Message, SystemLinesNameThePeopleConcerned) {
    // Names are compared with the reader's own after trimming, and a match becomes 你 without
    // quotes; the list "我,李四" isn't a match. Names may hold %1 or %%%, so inserted text must not
    // be scanned again for placeholders. Keys ignore case, and an unknown key shows the message's
    // own text.
    const std::pair<const char*, QString> cases[] = {
        {R"({"sysmsgkey": "join", "opernick": "我", "tonicks": "我,李四"})", "你 邀请 “我,李四” 加入了群聊"},
        {R"({"sysmsgkey": "OwnerLeave", "nick": "张三", "toNicks": " 我 "})", "“张三” 退出了群聊，你 自动成为群主"},
        {R"({"sysmsgkey": "tokick", "opernick": "%1", "tonicks": "%%%"})", "“%%%” 被 “%1” 移出了群聊"},
        {R"({"sysmsgkey": "forbidden"})", " 已被禁言"},
        {R"({"sysmsgkey": "delgroup", "opernick": "张三"})", "本群已解散"},
        {R"({"sysmsgkey": "unheard", "c": "原文"})", "原文"},
    };
    for (const auto& [map, line] : cases) {
        EXPECT_EQ(systemMessageText(message(map), " 我 "), line);
    }
}

TEST(Message, TimeLabelsCountCalendarDays) {
    FakeClock clock;
    // Labels go by calendar date: two minutes across midnight is already yesterday. Weekdays serve
    // for the current week, which starts on Monday, even across New Year; the Sunday before gets a
    // date. From Monday the 22nd, the 20th is two days back, the 19th a plain date. A later time
    // shows just the clock. 100000000000 is still seconds, far in the future, and one more is
    // milliseconds, in 1973.
    const struct {
        QString now;
        Json sent;
        QString label;
    } cases[] = {
        {"2026-06-21 00:01", "2026-06-21 00:00", "00:00"},
        {"2026-06-21 00:01", "2026-07-01 18:05", "18:05"},
        {"2026-06-21 00:01", "2026-06-20 23:59", "昨天 23:59"},
        {"2026-06-21 00:01", "2026-06-15T01:00Z", "周一 09:00"},
        {"2026-06-21 00:01", "2026-06-14 09:00", "06-14 09:00"},
        {"2026-06-22 23:59", "2026-06-20 09:00", "前天 09:00"},
        {"2026-06-22 23:59", "2026-06-19 09:00", "06-19 09:00"},
        {"2026-01-02 12:00", "2025-12-29 09:00", "周一 09:00"},
        {"2026-06-21 00:01", 1'700'000'000, "2023-11-15 06:13"},
        {"2026-06-21 00:01", 1'700'000'000'000, "2023-11-15 06:13"},
        {"2026-06-21 00:01", 100'000'000'000, "17:46"},
        {"2026-06-21 00:01", 100'000'000'001, "1973-03-03 17:46"},
        {"2026-06-21 00:01", -9'223'372'036'854'775'807, ""},
        {"2026-06-21 00:01", nullptr, ""},
    };
    for (const auto& [now, sent, label] : cases) {
        // The clock is moved for each row, before the label is asked for, because the label
        // depends on both times.
        clock.setNow(parseIsoTime(now).value().instant);
        EXPECT_EQ(messageTimestampLabel(KivMessage::fromJson(Json::object({{"createTime", sent}}))), label);
    }
}

} // namespace
} // namespace quorvia::testing
