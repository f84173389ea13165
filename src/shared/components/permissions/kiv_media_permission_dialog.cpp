#include "shared/components/permissions/kiv_media_permission_dialog.h"

#include "core/diagnostics/traced_action.h"
#include "core/permissions/kiv_permission_service.h"
#include "shared/components/kit/modal/prompts.h"

namespace quorvia {

namespace {

ui::ConfirmOptions questionFor(bool video) {
    return {
        .title = video ? u"需要麦克风和摄像头权限"_s : u"需要麦克风权限"_s,
        .text =
            video
                ? u"Windows 不会弹出手机式授权框。允许后才能拨打或接听视频通话，请在系统隐私设置中开启麦克风和摄像头。"_s
                : u"Windows 不会弹出手机式授权框。允许后才能拨打或接听语音通话，请在系统隐私设置中开启麦克风。"_s,
        .confirm = u"去开启权限"_s,
        .dismissable = false,
    };
}

} // namespace

Task<bool> ensureKivMediaPermissionPrompt(ScreenContext context, bool video) {
    if ((co_await KivPermissionService::isGranted({.microphone = true, .camera = video})).value_or(false)) {
        co_return true;
    }
    const TracedAction action(u"media.permission_prompt"_s, u"system_settings"_s,
                              {.targetId = video ? u"microphone_camera"_s : u"microphone"_s, .page = u"call"_s});
    if (!context.isOpen()) {
        co_return false;
    }

    if (!co_await ui::confirm(context.widget(), questionFor(video))) {
        action.finish({.result = u"error"_s, .message = u"用户取消权限设置"_s});
        context.showMessage(u"未开启音视频权限，无法拨打或接听"_s);
    } else if (co_await KivPermissionService::openSettings(video)) {
        action.finish({.message = u"已打开系统隐私设置"_s});
        context.showMessage(u"请在系统设置开启权限，返回后重新点击通话按钮"_s);
    } else {
        action.finish({.result = u"error"_s, .message = u"无法打开系统隐私设置"_s});
        context.showMessage(u"无法打开系统隐私设置，请手动开启音视频权限"_s);
    }
    co_return false;
}

} // namespace quorvia
