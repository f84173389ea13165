/*
 * Asks for the media rights a call type needs and turns the outcome, an exception included, into a
 * plain yes or no. It leaves a trail of a checkpoint before the request and two records after it.
 */
#include "features/chat/data/controller/calls/call_permissions.h"

#include "core/diagnostics/kiv_operation_log.h"
#include "core/permissions/kiv_permission_service.h"
#include "features/chat/data/call/call_diagnostics.h"

namespace quorvia {

Task<bool> ensureCallPermissions(KivCallType type) {
    const bool camera = type == KivCallType::video;
    co_await call::nativeCheckpoint(u"media_permission_check_start"_s,
                                    Json::object({{"microphone", true}, {"camera", camera}, {"platform", "windows"}}));
    // Stays false when the request throws, which is how an exception becomes a refusal.
    bool granted = false;
    std::optional<QString> failureText;
    try {
        granted = co_await KivPermissionService::requestMedia(camera ? u"视频通话"_s : u"语音通话"_s,
                                                              {.microphone = true, .camera = camera});
    } catch (const std::exception& failure) {
        failureText = errorText(failure);
    }

    LogEvent outcome{.result = granted ? u"success"_s : u"error"_s,
                     .message = failureText.value_or(QString()),
                     .details = Json::object({{"camera", camera}, {"granted", granted}})};
    KivOperationLog::record(u"call"_s, u"media_permissions"_s, outcome);
    // Only the second record explains a refusal that came without an exception; the first has an
    // empty message then.
    if (!granted) {
        outcome.message = failureText.value_or(u"Windows 无运行时权限弹窗，已打开系统隐私设置"_s);
    }
    outcome.details.set("platform", "windows");
    KivOperationLog::record(u"call"_s, u"media_permission_check_result"_s, outcome);
    // The caller goes on only once the flush is done.
    co_await KivOperationLog::flushLocalNow();
    co_return granted;
}

} // namespace quorvia
