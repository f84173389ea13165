/*
 * Records the steps of a call in the operation log and turns engine failures into texts for the
 * user. The device check counts one kind of device after another and stops at the first that is
 * missing. The two text functions depend on nothing but their argument, and the call engine uses
 * them to choose between renewing a token and reporting an error.
 */
#include "features/chat/data/call/call_diagnostics.h"

#include "core/diagnostics/kiv_operation_log.h"

#include <algorithm>
#include <array>

namespace quorvia::call {

void logSuccess(const QString& action, const Json& details) {
    KivOperationLog::record(u"call"_s, action, {.result = u"success"_s, .details = details});
}

void logFailure(const QString& action, const QString& message, const Json& details) {
    KivOperationLog::record(u"call"_s, action, {.result = u"error"_s, .message = message, .details = details});
}

Task<> nativeCheckpoint(QString action, Json details) {
    // The record has no result, because the step it announces has yet to run.
    KivOperationLog::record(u"call"_s, action, {.details = details});
    co_await KivOperationLog::flushLocalNow();
}

Task<> verifyWindowsMediaDevices(std::shared_ptr<RtcEngine> engine, KivCallType type) {
    using enum RtcEngine::DeviceKind;
    // A count of zero or less throws, so the counts that reach the success record are at least 1.
    const auto require = [](int count, const QString& complaint) { return count > 0 ? count : throw Error(complaint); };
    const Json typeDetail = Json::object({{"type", typeName(type)}});

    KivOperationLog::record(u"call"_s, u"windows_media_devices_check_start"_s, {.details = typeDetail});
    try {
        Json counts;
        counts.set("recording", require(co_await engine->countDevices(recording), u"未检测到可用麦克风"_s));
        counts.set("playback", require(co_await engine->countDevices(playback), u"未检测到可用扬声器"_s));
        if (type == KivCallType::video) {
            counts.set("video", require(co_await engine->countDevices(video), u"未检测到可用摄像头"_s));
        }
        logSuccess(u"windows_media_devices_check_success"_s, counts);
    } catch (const std::exception& failure) {
        logFailure(u"windows_media_devices_check_failed"_s, errorText(failure), typeDetail);
        throw Error(u"Windows 音视频设备不可用，请检查系统麦克风/扬声器权限："_s + errorText(failure));
    }
}

QString typeName(KivCallType type) {
    return type == KivCallType::video ? u"video"_s : u"audio"_s;
}

bool isRtcTokenError(const QString& text) {
    // Case is ignored, so the service's "errInvalidToken" matches the first mark.
    constexpr std::array<QStringView, 5> kMarks{u"invalidtoken", u"invalid token", u"invalid_token", u"token_expired",
                                                u"token expired"};
    return std::ranges::any_of(kMarks, [&text](QStringView mark) { return text.contains(mark, Qt::CaseInsensitive); });
}

QString friendlyRtcError(const QString& text) {
    if (isRtcTokenError(text)) {
        return u"通话 Token 无效，请重新拨打"_s;
    }
    // Blank text would show the user an empty message, so it gets a general sentence.
    return isBlank(text) ? u"通话连接异常"_s : trim(text);
}

} // namespace quorvia::call
