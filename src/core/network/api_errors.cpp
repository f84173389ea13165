#include "core/network/api_errors.h"

#include "base/async.h"
#include "base/text.h"
#include "core/network/api_exception.h"
#include "core/network/network_error.h"

#include <QRegularExpression>

#include <algorithm>
#include <span>

namespace quorvia {
namespace {

struct Wording {
    QStringView key;
    QStringView text;
};

constexpr QStringView kFriendshipEnded = u"好友关系已失效";

constexpr Wording kWordings[] = {
    {u"对方不是你的好友", kFriendshipEnded},
    {u"你们已不是有效的好友", kFriendshipEnded},
    {u"login.error.user_or_pwd", u"用户名或密码错误"},
    {u"login.error.sms_code", u"短信验证码错误"},
    {u"login.error.user_not_exist", u"账号不存在"},
    {u"common.invalid.param", u"无效参数"},
    {u"common.param.empty", u"无效参数"},
    {u"common.not.login", kAuthExpiredMessage},
    {u"common.please.login", kAuthExpiredMessage},
    {u"user.not.login", kAuthExpiredMessage},
    {u"user.search.not.allowed", u"当前不允许搜索好友"},
    {u"friend.not.exist", u"好友不存在"},
    {u"friend.already", u"已经是好友"},
    {u"friend.add.failed", u"添加好友失败"},
    {u"group.not.exist", u"群组不存在"},
    {u"group.not.found", u"群组不存在"},
    {u"chat.not.friend", u"不是好友关系"},
    {u"chat.not.group.member", u"不是群成员"},
    {u"chat.not.group.admin", u"不是群管理员"},
    {u"chat.group.not.exist", u"群组不存在"},
    {u"chat.group.member.already", u"已经是群成员"},
    {u"chat.group.member.add.failed", u"添加群成员失败"},
    {u"chat.group.member.join.failed", u"加入群组失败"},
};

// "net" is how the server spells it.
constexpr QStringView kSignedOutSentences[] = {
    u"not logged in", u"user not logged in", u"you re not logged in", u"you are not logged in", u"you re net logged in",
};

constexpr QStringView kAuthExpiredMarkers[] = {
    u"登录状态已失效", u"登录失效",      u"请先登录",         u"未登录",         u"session expired",
    u"not login",      u"not logged in", u"common.not.login", u"user.not.login", u"you re net logged in",
};

constexpr QStringView kRecoverableMarkers[] = {
    kConnectionFailureMessage,
    u"socketexception",
    u"httpexception",
    u"handshakeexception",
    u"timeoutexception",
    u"clientexception",
    u"connection refused",
    u"connection reset",
    u"connection closed",
    u"connection timed out",
    u"connection failed",
    u"failed to connect",
    u"failed host lookup",
    u"network is unreachable",
    u"no route to host",
    u"host is down",
    u"operation timed out",
    u"internet connection appears to be offline",
    u"bad gateway",
    u"service unavailable",
    u"gateway timeout",
    u"http 502",
    u"http 503",
    u"http 504",
    u"websocket 未连接",
};

bool containsAny(const QString& text, std::span<const QStringView> markers) {
    const QString lower = text.toLower();
    return std::ranges::any_of(markers, [&lower](QStringView marker) { return lower.contains(marker); });
}

/// The lower-case ASCII words of a text, with one blank between them.
QString wordsOf(const QString& text) {
    static const QRegularExpression separators(u"[^a-z0-9]+"_s);
    return text.toLower().replace(separators, u" "_s).trimmed();
}

} // namespace

QString localizedApiMessage(const QString& text) {
    const QString trimmed = trim(text);
    if (trimmed.contains(u"好友关系已被后台暂停")) {
        return kFriendshipEnded.toString();
    }
    const QString words = wordsOf(trimmed);
    if (words.contains(u"operation is too fast")) {
        return u"操作过快，请稍后再试"_s;
    }
    if (std::ranges::count(kSignedOutSentences, QStringView(words)) > 0) {
        return kAuthExpiredMessage.toString();
    }
    const auto* wording = std::ranges::find(kWordings, QStringView(trimmed), &Wording::key);
    return wording == std::end(kWordings) ? text : wording->text.toString();
}

bool isAuthExpiredMessage(const QString& text) {
    return containsAny(text, kAuthExpiredMarkers);
}

bool isRecoverableNetworkError(const std::exception& failure) {
    if (const auto* api = dynamic_cast<const ApiException*>(&failure)) {
        return api->recoverable;
    }
    return dynamic_cast<const NetworkError*>(&failure) || dynamic_cast<const TimeoutException*>(&failure) ||
           isRecoverableNetworkError(errorText(failure));
}

bool isRecoverableNetworkError(const QString& failureText) {
    return containsAny(failureText, kRecoverableMarkers);
}

bool isReconnectingMessage(const QString& text) {
    return text.endsWith(kReconnectingSuffix);
}

QString userFacingNetworkError(const std::exception& failure) {
    // A refusal of the server says more than that the connection failed.
    if (const auto* network = dynamic_cast<const NetworkError*>(&failure);
        network && network->kind == NetworkError::Kind::upgrade) {
        return network->message() + kReconnectingSuffix.toString();
    }
    return isRecoverableNetworkError(failure) ? kConnectionFailureMessage.toString() : errorText(failure);
}

} // namespace quorvia
