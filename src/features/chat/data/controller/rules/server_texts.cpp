/*
 * Sorts the server's refusals by fixed fragments of their wording and tells this client's own tips
 * from real messages. Each test looks for a fragment anywhere in the text, so words around it do
 * no harm, but changed wording is no longer recognized. The tests on messages combine this with
 * marks in the raw data.
 */
#include "features/chat/data/controller/rules/server_texts.h"

#include "base/text.h"
#include "features/chat/domain/json_readers.h"

#include <QRegularExpression>

#include <algorithm>
#include <ranges>

namespace quorvia {
namespace {

bool containsAny(const QString& text, std::initializer_list<QStringView> fragments) {
    return std::ranges::any_of(fragments, [&text](QStringView fragment) { return text.contains(fragment); });
}

} // namespace

bool isGroupSendPolicyRejection(const QString& text) {
    return containsAny(text, {u"本群已封停", u"本群已禁言", u"你已被管理员禁言", u"你已被禁言"});
}

// The bare 封停 also occurs in 本群已封停, so that group text passes here as well as in
// isGroupSendPolicyRejection.
bool isPeerRecipientRejection(const QString& text) {
    return containsAny(text, {u"封停", u"封禁", u"无法接收", u"用户已注销", u"用户不存在", u"对方已经把你删除",
                              u"好友关系已失效", u"对方不是你的好友", u"黑名单"});
}

bool isTransientFriendRelationTip(const QString& text) {
    return containsAny(text, {u"对方已经把你删除", u"好友关系已失效", u"对方不是你的好友", u"好友关系已被后台暂停"});
}

bool isGroupRateLimitTip(const QString& text) {
    return containsAny(text, {u"发言过快", u"频率限制", u"发送消息太快"});
}

bool isKnownSendRejectionTip(const QString& text) {
    return isGroupRateLimitTip(text) || containsAny(text, {u"内容有点长", u"会话id为空", u"会话ID为空"});
}

bool isLostMembershipText(const QString& text) {
    return containsAny(text, {u"群已解散", u"该群组不存在", u"您已退出群聊", u"你不在群组成员里"});
}

// "请 5 秒" gives 5 and "请0秒" is raised to 1. Where no number stands directly between the two
// characters, as in "请等待5秒", the answer is 2. The Unicode option lets full-width spaces count as
// space.
qint64 rateLimitSeconds(const QString& text) {
    constexpr qint64 kUnstated = 2;
    static const QRegularExpression wait(u"请\\s*([0-9]+)\\s*秒"_s, QRegularExpression::UseUnicodePropertiesOption);
    return std::max<qint64>(1, parseInteger(wait.match(text).captured(1)).value_or(kUnstated));
}

bool isFriendReapplySystemMessage(const KivMessage& message) {
    return boolValue(message.raw()["kivFriendReapply"]);
}

bool isLocalTip(const KivMessage& message) {
    return isFriendReapplySystemMessage(message) || boolValue(message.raw()[kLocalTipKey]);
}

std::optional<KivMessage> lastRealMessage(const QList<KivMessage>& messages) {
    // Searches from the end, as the list runs from oldest to newest. A list that is empty or holds
    // only tips gives none.
    const auto found = std::ranges::find_if_not(messages | std::views::reverse, isLocalTip);
    return found == std::ranges::rend(messages) ? std::nullopt : std::optional(*found);
}

bool isTransientLocalTip(const KivMessage& message) {
    if (isFriendReapplySystemMessage(message)) {
        return true;
    }
    // The group texts count only without a server id, the friend texts with or without one. It
    // must also be a system message, so a user who types the same words does not match.
    const bool passes =
        isTransientFriendRelationTip(message.text()) || (!message.mid() && isGroupSendPolicyRejection(message.text()));
    return passes && isSystemMessage(message);
}

} // namespace quorvia
