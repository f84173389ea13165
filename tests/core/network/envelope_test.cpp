/*
 * Checks how a status, headers and a body become either a JSON envelope or a thrown failure, how a
 * Retry-After header becomes a waiting time, and how error texts are worded for the user. Most
 * tests are tables of inputs and expected results. Failures are turned into values by a helper so
 * that their fields can be compared, and dates are counted from one fixed instant.
 */
#include "base/async.h"
#include "core/network/api/envelope.h"
#include "core/network/api/retry_after.h"
#include "core/network/api_errors.h"
#include "core/network/network_error.h"
#include "support/fake_clock.h"
#include "support/printers.h"

#include <gmock/gmock.h>

namespace quorvia::testing {
namespace {

// The dates in the Retry-After table are relative to this instant, 02:30:00 GMT on 17 June 2026:
// the entry for 02:30:45 gives 45 s.
constexpr Instant kNow = FakeClock::kStart;
const QString kConnection = kConnectionFailureMessage.toString();

// Returns the failure that reading the envelope throws. If reading succeeds, the result is an
// exception whose message starts with "no failure: " and holds the envelope, so the comparison
// fails and shows what was read. Exceptions of other types pass through.
ApiException failureOf(int status, const QByteArray& body, HttpHeaders headers = {}) {
    try {
        return ApiException("no failure: " + readEnvelope({{status, std::move(headers)}, body}, kNow).encode());
    } catch (const ApiException& failure) {
        return failure;
    }
}

TEST(Envelope, ReadsEveryFormOfSuccess) {
    // A blank body becomes an empty object, and an array or plain text of success is wrapped under
    // "data". Only the boolean false can mark a failure, not the string "false", and even then a
    // body without a message, or with a blank one, is returned unchanged. A byte that is not valid
    // UTF-8 is replaced by U+FFFD.
    const std::pair<QByteArray, const char*> cases[] = {
        {" \n", "{}"},
        {"[1,2]", R"({"data":[1,2]})"},
        {R"({"ok":"false"})", R"({"ok":"false"})"},
        {R"({"ok":false})", R"({"ok":false})"},
        {R"({"ok":false,"msg":" ","data":"修改成功"})", R"({"ok":false,"msg":" ","data":"修改成功"})"},
        {" OK ", R"({"ok":true,"data":"OK"})"},
        {"HTTP/1.1 200 Fine", R"({"ok":true,"data":"HTTP/1.1 200 Fine"})"},
        {"{\"data\":\"a\xff\"}", R"({"data":"a\ufffd"})"},
    };
    for (const auto& [body, envelope] : cases) {
        EXPECT_EQ(readEnvelope({{200}, body}, kNow), json(envelope));
    }
}

TEST(Envelope, ANegatedSuccessIsAFailure) {
    // Each text contains the word for success together with a negation, so a mere search for that
    // word would misread it.
    for (const QByteArray text : {"操作不成功", "未成功", "发送未能成功", "没有成功提交"}) {
        // In an envelope the text becomes the failure's message; as a bare body under status 200
        // it counts as unreadable data.
        EXPECT_EQ(failureOf(200, R"({"ok":false,"msg":")" + text + "\"}").message().toUtf8(), text);
        EXPECT_EQ(failureOf(200, text).message(), "数据解析失败，请稍后重试");
    }
}

TEST(Envelope, MapsFailures) {
    // The defaults describe a failure that is not recoverable and has neither code nor status.
    struct Case {
        int status;
        QByteArray body;
        QString message;
        bool recoverable = false;
        std::optional<qint64> code;
        std::optional<int> statusCode;
    };
    // An errorCode given as the string "7" is read as 7, while the fraction 1.5 gives no code. A
    // status of 500 fails even with "ok":true. HTML pages and the statuses 503 and 520 read as a
    // lost connection: recoverable, with no code and no status of their own.
    const Case cases[] = {
        {200, R"({"ok":false,"message":"friend.already","errorCode":"7"})", "已经是好友", false, 7, 200},
        {500, R"({"ok":true,"code":1.5})", "HTTP 500", false, {}, 500},
        {200, "hello", "数据解析失败，请稍后重试", false, {}, 200},
        {404, "成功", "服务器返回异常，请稍后重试", false, 404, 404},
        {200, "<h1>Bad Gateway</h1>", kConnection, true},
        {500, "<!DOCTYPE html>", kConnection, true},
        {503, R"({"code":42901})", kConnection, true},
        {520, R"({"ok":true})", kConnection, true},
        {429, "", "服务器繁忙，正在排队重试", true, {}, 429},
    };
    for (const Case& expected : cases) {
        SCOPED_TRACE(expected.body.toStdString());
        const ApiException failure = failureOf(expected.status, expected.body);
        EXPECT_EQ(failure.message(), expected.message);
        EXPECT_EQ(failure.recoverable, expected.recoverable);
        EXPECT_EQ(failure.code, expected.code);
        EXPECT_EQ(failure.statusCode, expected.statusCode);
    }
    EXPECT_EQ(failureOf(200, R"({"ok":false,"msg":"需要审批","data":{"no":1}})").data, json(R"({"no":1})"));

    // Same status and code as the 503 row above. The failure still counts as throttled, takes its
    // 30 s from the lower-case header and keeps the data.
    const ApiException busy = failureOf(503, R"({"code":42901,"data":3})", {{"retry-after", "30"}});
    EXPECT_TRUE(busy.recoverable && busy.isThrottled());
    EXPECT_EQ(busy.retryAfter, 30s);
    EXPECT_EQ(busy.data, 3);
}

TEST(Envelope, AnExpiredSignInIsRecognisedUnderAnyStatus) {
    // The code may be a number or a string and outweighs "ok":true. An empty msg does not hide the
    // text under error.
    for (const QByteArray body : {R"({"code":40101})", R"({"ok":true,"errorCode":"401"})", R"({"msg":"您还未登录"})",
                                  R"({"msg":"","error":"Session Expired"})"}) {
        EXPECT_THROW((void)readEnvelope({{200}, body}, kNow), AuthExpiredException) << body.toStdString();
    }
}

TEST(RetryAfter, ReadsSecondsAndAllThreeDateForms) {
    // Results stay between 1 s and 120 s: "0" gives 1 s, "600" gives 120 s, and the date of 7
    // June, already past, gives 1 s. Text that cannot be read, including the impossible 32 June,
    // falls back to 5 s.
    const std::pair<QString, Duration> cases[] = {
        {" 30 ", 30s},
        {"0", 1s},
        {"600", 120s},
        {"soon", 5s},
        {"Wed, 17 Jun 2026 02:30:45 GMT", 45s},
        {"Wednesday, 17-Jun-26 02:31:00 GMT", 60s},
        {"Wed Jun 17 02:30:20 2026", 20s},
        {"Sun Jun  7 02:30:20 2026", 1s},
        {"Wed, 32 Jun 2026 02:30:45 GMT", 5s},
    };
    for (const auto& [value, delay] : cases) {
        EXPECT_EQ(retryAfterDuration({{"Retry-After", value}}, kNow), delay) << value.toStdString();
    }
}

TEST(ApiErrors, WordsServerTextsForTheUser) {
    // Keys such as friend.already are trimmed but must match in case. English phrases match
    // whatever their case and punctuation. A text that is not recognised comes back unchanged,
    // blanks included.
    const std::pair<QString, QString> cases[] = {
        {" friend.already ", "已经是好友"},
        {"Friend.Already", "Friend.Already"},
        {"该好友关系已被后台暂停。", "好友关系已失效"},
        {"对方不是你的好友", "好友关系已失效"},
        {"Your OPERATION-is too fast!", "操作过快，请稍后再试"},
        {"You're not logged in!", "登录状态已失效，请重新登录"},
        {" 未知 ", " 未知 "},
    };
    for (const auto& [text, wording] : cases) {
        EXPECT_EQ(localizedApiMessage(text), wording);
    }
    EXPECT_FALSE(isAuthExpiredMessage("会话超时"));
}

TEST(ApiErrors, OnlyTransientFailuresReadAsAConnectionFailure) {
    EXPECT_EQ(userFacingNetworkError(TimeoutException(1s)), kConnection);
    EXPECT_EQ(userFacingNetworkError(NetworkError(NetworkError::Kind::webSocket, "refused")), kConnection);
    // A plain Error carries no kind, so here the text itself has to be recognised; the full disk
    // below keeps its own words.
    EXPECT_EQ(userFacingNetworkError(Error("WebSocket 未连接")), kConnection);
    EXPECT_EQ(userFacingNetworkError(ApiException::rateLimited(1s)), kConnection);
    EXPECT_EQ(userFacingNetworkError(Error("磁盘已满")), "磁盘已满");
    // The wording does not decide: an ApiException with the very text of a connection failure is
    // still not recoverable.
    EXPECT_FALSE(isRecoverableNetworkError(ApiException(kConnection)));
}

} // namespace
} // namespace quorvia::testing
