/*
 * Feeds literal JSON replies and hand-built values to the account types of the auth domain and
 * compares the parsed fields, labels and messages with the expected ones. No test needs a server,
 * a clock or a fixture, so they share no state and can run in any order. Many inputs are malformed
 * on purpose of the case: the string "null", padded text, wrong types or stray list entries. What
 * is pinned is therefore less the plain reading of a reply than what each parser skips, replaces
 * or refuses.
 */
#include "core/network/api_exception.h"
#include "features/auth/domain/auth_errors.h"
#include "features/auth/domain/auth_session.h"
#include "features/auth/domain/brand_account.h"
#include "features/auth/domain/devices.h"
#include "features/auth/domain/enterprise_info.h"
#include "features/auth/domain/registration_options.h"
#include "features/auth/domain/saved_login.h"
#include "support/printers.h"

#include <gtest/gtest.h>

namespace quorvia {
namespace {

using testing::json;

AuthSession sessionIn(const char* reply) {
    return AuthSession::fromResponse(json(reply));
}

TEST(AuthSession, FindsTheUserWhereverTheReplyHoldsIt) {
    // The string "null" counts as no id, so the second reply moves on to `data.id` and trims " 12
    // " to "12". A usable top-level `uid` beats `data.id` even when it comes later in the reply,
    // hence "5" and not "6". A list under `data` is not searched and leaves the id empty.
    const std::pair<const char*, const char*> ids[] = {
        {R"({"data": {"user": {"id": 7}}})", "7"},
        {R"({"uid": "null", "data": {"id": " 12 "}})", "12"},
        {R"({"data": {"id": "6"}, "uid": "5"})", "5"},
        {R"({"data": [{"id": 1}]})", ""},
    };
    for (const auto& [reply, id] : ids) {
        EXPECT_EQ(sessionIn(reply).userId, id) << reply;
    }
    // The parts are joined from the larger area to the smaller, not in reply order, and "null"
    // drops out without leaving a second space.
    EXPECT_EQ(sessionIn(R"({"area": "南山", "city": "null", "province": "广东"})").location, "广东 南山");
    // A null `isAdmin` is not true, and a flag nested inside `role` grants nothing.
    EXPECT_FALSE(sessionIn(R"({"data": {"isAdmin": null, "role": {"privileged": true}}})").privileged);
}

TEST(AuthSession, KeepsItsStoredForm) {
    // The comparison is on the exact text, so the order of the keys and the explicit null for
    // `avatar` are part of the stored format. Reordering or omitting a key when encoding breaks
    // this test.
    const QString stored = R"({"userId":"7","loginname":"lisi","nick":"李四","avatar":null,"phone":"138",)"
                           R"("inviteCode":"Q7","inviteShow":true,"location":"深圳","privileged":false,)"
                           R"("isOfficial":true,"meetingEnabled":false})";
    EXPECT_EQ(AuthSession::decode(stored).value().encode(), stored);
    // A session from an empty reply has an empty avatar, and storing it must not turn that into
    // the null seen in the text above.
    EXPECT_EQ(AuthSession::decode(sessionIn("{}").encode()).value().avatar, QString(""));
    EXPECT_FALSE(AuthSession::decode("[]"));
}

TEST(AuthSession, FallsBackOnTheTypedNameOnlyWithoutALoginName) {
    // The typed name fills `loginname`, and `nick` as well only while that is empty. Once a login
    // name exists nothing is touched, so in the last case `nick` stays empty.
    EXPECT_EQ(AuthSession{}.withFallbackLoginname("zs"), (AuthSession{.loginname = "zs", .nick = "zs"}));
    EXPECT_EQ(AuthSession{.nick = "张三"}.withFallbackLoginname("zs"),
              (AuthSession{.loginname = "zs", .nick = "张三"}));
    EXPECT_EQ(AuthSession{.loginname = "a"}.withFallbackLoginname("zs"), AuthSession{.loginname = "a"});
}

TEST(AccountReplies, EachKindKeepsItsOwnRuleForATruthValue) {
    // The four parsers disagree on purpose of these rows, so they can't be folded into one shared
    // helper: "on" is true for the update policy and the brand account, "open" for the client
    // switch alone, 2 for the brand account alone, and 1.0 for the last two columns but not the
    // first two.
    const struct {
        const char* value;
        bool session, updatePolicy, clientSwitch, brandAccount;
    } cases[] = {
        {"true", true, true, true, true},         {"1", true, true, true, true},
        {R"("YES ")", true, true, true, true},    {R"("on")", false, true, false, true},
        {R"("open")", false, false, true, false}, {"2", false, false, false, true},
        {"1.0", false, false, true, true},        {"0", false, false, false, false},
        {"null", false, false, false, false},
    };
    for (const auto& expected : cases) {
        SCOPED_TRACE(expected.value);
        const Json value = json(expected.value);
        // One map serves all four parsers: the session reads `inviteShow`, the client switch
        // `isOpenVerifyCode`, and the other two both read `enabled`.
        const Json map = Json::object({{"inviteShow", value}, {"enabled", value}, {"isOpenVerifyCode", value}});
        EXPECT_EQ(AuthSession::fromResponse(map).inviteShow, expected.session);
        EXPECT_EQ(PcUpdatePolicy::fromJson(map).enabled, expected.updatePolicy);
        EXPECT_EQ(RegistrationOptions::fromClientConfig(map).smsCodeEnabled, expected.clientSwitch);
        EXPECT_EQ(BrandAccountProviderState::fromJson(map).enabled, expected.brandAccount);
    }
}

TEST(DeviceManagementSnapshot, SkipsWhatItCannotUse) {
    // Entries that are not objects are skipped, and so is the approval that has only a `code`. A
    // device with poor fields is kept instead: the blank name becomes the placeholder, "TRUE" and
    // "17" are converted, while the id "abc" and the online value "on" leave no trace in the
    // expected device. The numeric approval id 15 becomes the text "15".
    const auto snapshot = DeviceManagementSnapshot::fromResponse(json(R"({"data": {
        "devices": ["x", {"id": "abc", "deviceName": " ", "status": "TRUE", "online": "on", "last_seen_at": "17"}],
        "approvals": [{"code": "1"}, 3, {"id": 15, "trust_code": "654321", "deviceInfo": "笔记本", "ip": "10.0.0.1"}]}})"));
    EXPECT_EQ(snapshot.devices, (QList<AccountDevice>{{.deviceName = "未知设备", .status = true, .lastSeenAt = 17}}));
    EXPECT_EQ(snapshot.approvals,
              (QList<PendingDeviceApproval>{
                  {.requestNo = "15", .approvalCode = "654321", .deviceName = "笔记本", .requestIp = "10.0.0.1"}}));
}

TEST(BrandAccounts, ListsEveryProviderOnceAndLetsNoStrayEntryReplaceARealOne) {
    // Provider names are matched after trimming and ignoring case, so "HUAWEI " is found. The
    // unknown "meizu" follows it: if unknown names fell back to the first provider, that entry
    // would wipe out `bound`. Of the two vivo entries the later one wins. The unreadable `visible`
    // value does not hide the list.
    const auto states = brandAccountBindingListFromResponse(json(R"({"data": {"visible": "maybe", "providers": [
        {"provider": "vivo", "title": "旧"}, {"provider": "HUAWEI ", "bound": 1}, {"provider": "meizu"}, "text",
        {"provider": "vivo", "title": "新"}]}})"));
    ASSERT_EQ(states.size(), 6);
    EXPECT_EQ(states[0], (BrandAccountProviderState{.title = "华为账号", .bound = true}));
    // A provider that the reply doesn't mention still gets its place, with a message that explains
    // why it can't be used.
    EXPECT_EQ(states[1].message, "当前品牌账号授权暂未开通");
    EXPECT_EQ(states[5].title, "新");

    // When a list holds nothing usable, the message speaks of invalid data rather than of a
    // provider not yet opened.
    EXPECT_EQ(brandAccountBindingListFromResponse(json(R"({"providers": ["text"]})"))[0].message,
              "品牌账号状态数据无效");
    EXPECT_TRUE(brandAccountBindingListFromResponse(json(R"({"visible": "off"})")).isEmpty());
}

TEST(BrandAccounts, ReadsAvailabilityByKey) {
    // Here the key names the provider, so "OPPO" stays oppo although its own entry says vivo. An
    // unknown key is dropped, but honor keeps its place even with the useless value 5. The keys
    // come out with honor first, unlike the reply.
    const auto properties = BrandAuthorizationProperties::fromResponse(
        json(R"({"providers": {"meizu": {}, "OPPO": {"provider": "vivo", "enabled": 1}, "honor": 5}})"));
    EXPECT_TRUE(properties.visible);
    EXPECT_EQ(properties.providers.keys(), (QList{BrandAccountProvider::honor, BrandAccountProvider::oppo}));
    EXPECT_EQ(
        properties.providers[BrandAccountProvider::oppo],
        (BrandAccountProviderState{.provider = BrandAccountProvider::oppo, .title = "OPPO 账号", .enabled = true}));
}

TEST(SavedLoginAccount, IsTheSameByNameOrUserIdWithinAnEnterprise) {
    const SavedLoginAccount saved{.account = "ZhangSan", .userId = "7", .enterpriseId = "1"};
    EXPECT_TRUE(saved.isSameAccount({.account = "zhangsan", .userId = "8", .enterpriseId = "1"}));
    // A missing enterprise on one side doesn't count as a difference, so the equal user id
    // decides. Two different enterprises, as in the next case, outweigh both an equal name and an
    // equal id.
    EXPECT_TRUE(saved.isSameAccount({.account = "13800000001", .userId = "7"}));
    EXPECT_FALSE(saved.isSameAccount({.account = "zhangsan", .userId = "7", .enterpriseId = "2"}));
    // Both user ids are empty here, and two empty ids must not count as a match.
    EXPECT_FALSE(SavedLoginAccount{.account = "a"}.isSameAccount({.account = "b"}));
}

TEST(SavedLoginAccount, ShowsTheBestNamesItHas) {
    // The name falls back from a non-blank nick to the account, then the user id, then a generic
    // word. An enterprise named "%2" guards the label's formatting: filling in the name first and
    // the code in a second pass would replace the "%2" inside the name with 212.
    const std::tuple<SavedLoginAccount, const char*, const char*> cases[] = {
        {{.account = "zs", .nick = " 张三 ", .enterpriseId = "212", .enterpriseName = "%2"}, "张三", "%2（212）"},
        {{.account = "zs", .nick = " ", .enterpriseId = "212"}, "zs", "企业编码：212"},
        {{.userId = "42", .enterpriseName = "云岚"}, "UID 42", "云岚"},
        {{}, "账号", "企业信息待补全"},
    };
    for (const auto& [account, name, label] : cases) {
        EXPECT_EQ(account.displayName(), name);
        EXPECT_EQ(account.enterpriseLabel(), label);
    }
}

TEST(AuthErrorMessage, ShowsOnlyWhatIsWordedForTheUser) {
    // The second argument is the fallback for failures with no text fit for the user. A plain
    // `std::runtime_error` gets it whatever it says, while texts of `ApiException` and `Error` can
    // pass through.
    const auto shown = [](const std::exception& failure) { return authErrorMessage(failure, "登录失败"); };
    // Ordinary spaces, the full-width space and the line break are ignored when looking for the
    // browser-only wording, which is then replaced by an instruction.
    EXPECT_EQ(shown(ApiException("此企 业版　仅支\n持浏览器")), "请通过企业配置的网页版入口继续");
    EXPECT_EQ(shown(Error("只支持网页端")), "请通过企业配置的网页版入口继续");
    // Mentioning the web version is not enough to be replaced: this text is only trimmed and keeps
    // its inner space.
    EXPECT_EQ(shown(ApiException(" 网页版 维护中 ")), "网页版 维护中");
    EXPECT_EQ(shown(ApiException("Account locked")), "Account locked");
    EXPECT_EQ(shown(ApiException(" ")), "登录失败");
    EXPECT_EQ(shown(Error("磁盘已满")), "磁盘已满");
    EXPECT_EQ(shown(std::runtime_error("Connection reset")), "登录失败");
    // Nothing tries the user's step again, so nothing says that it does.
    EXPECT_EQ(shown(ApiException::connectionFailure()), "服务器连接失败，请检查网络后重试");
    // The wait of 30 seconds isn't promised in the text.
    EXPECT_EQ(shown(ApiException::rateLimited(30s)), "服务器繁忙，请稍后重试");
}

} // namespace
} // namespace quorvia
