#include "core/diagnostics/ui_activity/interaction_descriptor.h"

#include "base/text.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include <array>
#include <cmath>
#include <optional>

namespace quorvia {

namespace {

constexpr int kGrid = 20;
constexpr qsizetype kFingerprintLength = 12;

// clang-format off
constexpr auto kSafeActionWords = std::to_array<QStringView>({
    u"登录", u"注册", u"发送", u"确定", u"取消", u"关闭", u"返回", u"完成", u"保存", u"删除", u"编辑", u"刷新",
    u"重试", u"搜索", u"添加", u"添加好友", u"创建群聊", u"同意", u"忽略", u"拒绝", u"允许登录", u"退出登录",
    u"设置", u"群设置", u"聊天设置", u"语音通话", u"视频通话", u"拍照", u"相册", u"文件", u"位置", u"名片",
    u"收藏", u"转发", u"撤回", u"复制", u"回复", u"多选", u"举报", u"清空聊天记录", u"删除好友", u"解散群聊",
    u"退出群聊", u"邀请成员", u"移除成员", u"群公告", u"群二维码", u"扫一扫", u"二维码", u"聊天", u"好友",
    u"发现", u"我的", u"下一步", u"获取验证码", u"忘记密码", u"切换企业",
});
// clang-format on

std::optional<QString> safeWordIn(const QString& text) {
    const QString candidate = trim(text);
    for (const QStringView word : kSafeActionWords) {
        if (!candidate.startsWith(word)) {
            continue;
        }
        const QStringView rest = QStringView(candidate).mid(word.size());
        if (rest.isEmpty() || rest.startsWith(u'，') || rest.startsWith(u',') || rest == u"按钮") {
            return word.toString();
        }
    }
    return std::nullopt;
}

QString fingerprintOf(const InteractionDescriptor::Control& control) {
    QByteArray lowBytes;
    for (const QChar unit : u"|%1|%2|%3"_s.arg(control.label, control.tooltip, control.role)) {
        lowBytes.append(char(unit.cell()));
    }
    const QByteArray digest = QCryptographicHash::hash(lowBytes, QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toHex().left(kFingerprintLength));
}

} // namespace

InteractionDescriptor InteractionDescriptor::of(const Control& control) {
    for (const QString& text : {control.tooltip, control.label}) {
        if (const std::optional<QString> word = safeWordIn(text)) {
            return {control.role, *word, u"safe_action"_s};
        }
    }
    return {control.role, u"dynamic-"_s + fingerprintOf(control), u"dynamic_redacted"_s};
}

QString InteractionDescriptor::actionId(const QString& page, const QString& input) const {
    static const QRegularExpression notInPage(u"[^a-z0-9]+"_s);
    static const QRegularExpression notInTarget(uR"([^a-z0-9\x{4E00}-\x{9FFF}]+)"_s);
    return u"ui.%1.%2.%3"_s.arg(page.toLower().replace(notInPage, u"_"_s), input,
                                targetId.toLower().replace(notInTarget, u"_"_s));
}

int roundedToLogGrid(double coordinate) {
    return int(std::lround(coordinate / kGrid)) * kGrid;
}

} // namespace quorvia
