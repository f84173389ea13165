/*
 * Builds the channel name, reads ids and hangup types from call packets, and chooses the words the
 * user sees when a call fails or ends. Errors pass a network check before the token and media
 * wording, unless the engine has already worded a token problem itself.
 */
#include "features/chat/data/controller/calls/call_texts.h"

#include "base/error_hook.h"
#include "base/text.h"
#include "core/network/api_errors.h"
#include "features/chat/data/call/call_diagnostics.h"
#include "features/chat/domain/call/call_record.h"
#include "features/chat/domain/json_readers.h"

#include <array>

namespace quorvia {
namespace {

QString mediaErrorText(const QString& text) {
    // Text that names a token without being an RTC token error is taken as a failed token request.
    // Other text goes to friendlyRtcError.
    if (!call::isRtcTokenError(text) && text.contains(u"token", Qt::CaseInsensitive)) {
        return u"通话 Token 获取失败，请重试"_s;
    }
    return call::friendlyRtcError(text);
}

} // namespace

// Order matters: caller 12 and callee 34 give 1234, while the reverse gives 3412, another channel.
QString buildCallChannelName(const QString& callerUid, const QString& calleeUid) {
    return trim(callerUid) + trim(calleeUid);
}

QString callIdOf(const Json& body) {
    return firstText(body, {"id", "callid", "callId"});
}

qint64 hangupTypeOf(const Json& body) {
    return firstInt(body, {"hanguptype", "hangupType", "hangUpType"});
}

QString callEndText(const Json& body) {
    switch (hangupTypeOf(body)) {
    case HangupType::kRejected:
        return u"对方已拒接"_s;
    case HangupType::kBusy:
        return u"对方正在通话"_s;
    case HangupType::kOffline:
        return u"对方不在线"_s;
    case HangupType::kNotAnswered:
        return u"等待接听超时"_s;
    case HangupType::kCancelled:
        return u"对方已取消"_s;
    // Also reached when the packet has no known hangup type.
    default:
        return u"通话已结束"_s;
    }
}

QString callErrorText(const std::exception& failure) {
    return isRecoverableNetworkError(failure) ? kConnectionFailureMessage.toString()
                                              : mediaErrorText(errorText(failure));
}

QString callErrorText(const QString& failureText) {
    // The engine words a refused token itself, and that must not turn into "could not be fetched".
    if (failureText.startsWith(u"通话 Token")) {
        return trim(failureText);
    }
    return isRecoverableNetworkError(failureText) ? kConnectionFailureMessage.toString() : mediaErrorText(failureText);
}

QString callDisconnectText(const QString& reason) {
    if (reason == u"connectionChangedBannedByServer") {
        return u"通话已在其他设备接管"_s;
    }
    // Raw engine reasons are not shown, apart from token texts, which are already worded for the
    // user.
    return reason.startsWith(u"通话 Token") ? callErrorText(reason) : u"通话连接已断开"_s;
}

QString callPermissionText(KivCallType type) {
    return type == KivCallType::video ? u"需要麦克风和摄像头权限才能视频通话"_s : u"需要麦克风权限才能语音通话"_s;
}

QString callModeName(KivCallMode mode) {
    // Indexed by the enum's value, so the order must follow KivCallMode; at throws for a value
    // past the sixth name.
    constexpr std::array<QStringView, 6> kNames{u"idle", u"outgoing", u"incoming", u"connecting", u"calling", u"ended"};
    return kNames.at(qToUnderlying(mode)).toString();
}

} // namespace quorvia
