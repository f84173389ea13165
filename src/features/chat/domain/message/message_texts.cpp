/*
 * Composes the Chinese lines that stand for a message in lists, quotes and the chat itself. A
 * summary settles a recall first, then a call, and then goes by content type; a recalled message
 * without a usable notice of its own falls through to the recall notice. A group system line is a
 * template found by the message's key, with the names of the actor and the targets put in for its
 * placeholders. The functions read the message and keep no state between calls.
 */
#include "features/chat/domain/message/message_texts.h"

#include "base/text.h"
#include "features/chat/domain/call/call_record.h"
#include "features/chat/domain/json_readers.h"
#include "features/chat/domain/message/message.h"

#include <algorithm>
#include <array>

namespace quorvia {
namespace {

/// In a line, "%%%" stands for who acted and "###" for whom or what it concerned.
struct SystemLine {
    QStringView key;
    QStringView line;
};

// Keys must be in lower case, because the message's key is lowered before the search. An entry
// with a capital letter would never be found.
constexpr auto kSystemLines = std::to_array<SystemLine>({
    {u"create", u"%%% 邀请 ### 加入了群聊"},
    {u"join", u"%%% 邀请 ### 加入了群聊"},
    {u"ownerleave", u"%%% 退出了群聊，### 自动成为群主"},
    {u"leave", u"%%% 退出了群聊"},
    {u"operkick", u"%%% 将 ### 移出了群聊"},
    {u"tokick", u"### 被 %%% 移出了群聊"},
    {u"msgback", u"%%% 撤回了一条消息"},
    {u"managermsgback", u"%%% 撤回了一条成员消息"},
    {u"ownerchange", u"%%% 将群主转让给了 ###"},
    {u"applyopen", u"%%% 开启了群邀请开关：所有人都可以邀请人员进群"},
    {u"applyclose", u"%%% 关闭了群邀请开关：只有群主或者群管理员才能邀请人员进群"},
    {u"reviewopen", u"%%% 开启群审核开关：成员进群前，必须群主或者群管理员审核通过"},
    {u"reviewclose", u"%%% 关闭了群审核开关：成员进群不需要审核"},
    {u"addnotice", u"%%% 添加了群公告：###"},
    {u"updatenotice", u"%%% 修改了群公告：###"},
    {u"delnotice", u"%%% 删除了群公告：###"},
    {u"updatename", u"%%% 修改了群名称：###"},
    {u"delgroup", u"本群已解散"},
    {u"forbidden", u"### 已被禁言"},
    {u"cancelforbidden", u"### 已被解除禁言"},
    {u"cancelforbidden_ssdc", u"%%% 已被解除禁言"},
    {u"groupnoticerollopen", u"%%% 开启了群公告滚动"},
    {u"groupnoticerollclose", u"%%% 关闭了群公告滚动"},
    {u"groupsign", u"群成员 %%% 签到成功"},
});

// An empty name gives an empty text instead of a pair of empty quotation marks.
QString displayName(const QString& name, const QString& currentUserName) {
    if (name.isEmpty()) {
        return {};
    }
    return name == trim(currentUserName) ? u"你"_s : u"“"_s + name + u"”"_s;
}

} // namespace

QString messageSummaryText(const KivMessage& message) {
    if (message.recalled()) {
        // A recall leaves its notice as the text, and the summary says what the chat shows.
        return message.contentType() == ContentType::kText && !isBlank(message.text()) ? message.text()
                                                                                       : recallNoticeText(message);
    }
    // This has to come before the switch: a call whose content type has no case there would show
    // its payload as the summary.
    if (const std::optional<KivCallRecord> call = KivCallRecord::fromMessage(message)) {
        return callRecordText(*call);
    }
    switch (message.contentType()) {
    case ContentType::kFile:
        return u"[文件]"_s;
    case ContentType::kVoice:
        return u"[语音]"_s;
    case ContentType::kVideo:
        return u"[视频]"_s;
    case ContentType::kImage:
        return u"[图片]"_s;
    case ContentType::kCard:
        return u"[名片]"_s;
    default:
        return message.text();
    }
}

QString systemMessageText(const KivMessage& message, const QString& currentUserName) {
    const Json& raw = message.raw();
    const QString key = firstText(raw, {"sysmsgkey", "sysMsgKey", "sysmsgKey"}).toLower();
    const auto known = std::ranges::find(kSystemLines, QStringView(key), &SystemLine::key);
    if (known == kSystemLines.end()) {
        return message.text();
    }
    // Without an operator nickname in the map, the sender counts as the one who acted.
    const QString actor = firstText({raw["opernick"], raw["operNick"], message.senderName()});
    const QString targets = firstText(raw, {"tonicks", "toNicks", "targetNicks"});
    // With the key "operkick", operator Ann, target Bo and Bo signed in, this gives "“Ann” 将 你
    // 移出了群聊".
    return known->line.toString()
        .replace(u"%%%"_s, displayName(actor, currentUserName))
        .replace(u"###"_s, displayName(targets, currentUserName));
}

QString recallNoticeText(const KivMessage& message) {
    const std::optional<QString> sender = firstNullableText(message.raw(), {"fromnick", "nick"});
    return sender ? *sender + u"撤回了一条消息"_s : u"消息已撤回"_s;
}

} // namespace quorvia
