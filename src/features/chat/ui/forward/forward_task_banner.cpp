#include "features/chat/ui/forward/forward_task_banner.h"

#include "base/error_hook.h"
#include "features/chat/data/controller/chat_controller.h"

namespace quorvia {
namespace {

using Status = ForwardTaskProgress::Status;

constexpr ui::TextStyle kTitleStyle{13, 600, ui::color::kAccentText};
constexpr ui::TextStyle kSubtitleStyle{11, 400, ui::color::kAccentText};
constexpr ui::TextStyle kSyncedStyle{10, 400, ui::color::kSecondaryText};

} // namespace

QString forwardTaskSubtitle(const ForwardTaskProgress& progress, const std::optional<QString>& syncError) {
    if (syncError) {
        return *syncError;
    }
    if (progress.status == Status::incomplete) {
        return u"服务器只持久化了 %1/%2 个目标；%3 个目标未入队，无法自动续发。请仅补发缺失目标，避免重复发送。"_s
            .arg(progress.targetCount)
            .arg(progress.totalCount)
            .arg(progress.missingTargetCount);
    }
    if (progress.needsManualVerification()) {
        return u"服务器未回传任务号，页面无法跟踪；任务可能已执行并有部分成功。请先核对目标会话，勿重复转发。"_s;
    }
    if (progress.throttled) {
        return u"为保护实时聊天，服务器正按群成员成本自动降速；负载恢复后会继续，不需要重新提交。"_s;
    }
    switch (progress.status) {
    case Status::paused:
        return progress.runningCount > 0
                   ? u"暂停已生效；%1 个已开始目标完成后停止。"_s.arg(progress.runningCount) + progress.speedLabel()
                   : u"任务已暂停，可继续聊天；"_s + progress.speedLabel();
    case Status::queued:
        return u"任务等待执行；"_s + progress.speedLabel();
    case Status::unknown:
        return u"服务器返回了无法识别的任务状态，正在重新核对；请勿重复转发。"_s;
    default:
        return u"已在后台处理，可继续聊天、切换会话或关闭此页。"_s + progress.speedLabel();
    }
}

QString formatForwardTaskTime(Instant time) {
    return toLocalDateTime(time).time().toString(u"HH:mm:ss"_s);
}

ForwardTaskBanner::ForwardTaskBanner(ChatController& controller) : _controller(controller) {
    watch(&controller, &ChatController::changed);
    const auto progress = [this] { return _controller.forwardTask().value_or(ForwardTaskProgress()); };
    const auto syncError = [this] { return _controller.forwardTaskSyncError(); };
    const auto title = [progress, syncError] {
        return syncError() ? u"转发任务状态暂时无法同步"_s : progress().label();
    };
    const ui::Condition showsDetails = [progress] {
        return !progress().isFinished() || progress().status == Status::incomplete;
    };
    const auto synced = [this, syncError]() -> QString {
        const std::optional<Instant> updatedAt = _controller.forwardTaskUpdatedAt();
        return syncError() && updatedAt
                   ? u"最后成功同步 "_s + formatForwardTaskTime(*updatedAt) + u"；自动重试中，不会重新提交。"_s
                   : QString();
    };
    QWidget* details = ui::column(
        {ui::shownWhile([progress] { return progress().hasServerTaskId(); },
                        ui::progressBar([progress] { return progress().completion(); })),
         ui::label([progress, syncError] { return forwardTaskSubtitle(progress(), syncError()); }, kSubtitleStyle),
         ui::label(synced, kSyncedStyle)},
        {.gap = 4});
    QWidget* texts = ui::column({ui::label(title, kTitleStyle), ui::shownWhile(showsDetails, details)}, {.gap = 4});
    QWidget* icon =
        ui::icon([progress] { return progress().isFinished() ? "clipboard-check"_icon : "file-earmark-arrow-up"_icon; },
                 20, ui::color::kAccentText);
    setBody(ui::surface(ui::row({ui::aligned(ui::Align::Start, icon), ui::expanded(texts), _buttons()}, {.gap = 12}),
                        {.fill = ui::color::kAccentSoft, .padding = {16, 8}}));
    ui::bindValue(
        this, ui::Value<QString>([title, syncError] { return u"转发任务状态："_s + syncError().value_or(title()); }),
        &QWidget::setAccessibleName);
}

void ForwardTaskBanner::sync() {
    setVisible(_controller.forwardTask().has_value());
}

QWidget* ForwardTaskBanner::_buttons() {
    const auto progress = [this] { return _controller.forwardTask().value_or(ForwardTaskProgress()); };
    const ui::Condition controlling = [this] { return _controller.forwardTaskControlBusy(); };
    const ui::Condition refreshing = [this] { return _controller.forwardTaskRefreshing(); };
    const ui::Condition idle = [controlling, refreshing] { return !controlling() && !refreshing(); };
    QWidget* refresh = ui::iconButton("arrow-clockwise"_icon, u"立即刷新转发进度"_s,
                                      [this] { _controller.refreshForwardTaskStatus(); },
                                      {.enabled = idle, .busy = refreshing, .size = 28});
    QWidget* pause = ui::iconButton("pause-fill"_icon, u"暂停转发"_s, [this] { _control(true); },
                                    {.enabled = idle, .busy = controlling, .size = 28});
    QWidget* resume = ui::iconButton("play-fill"_icon, u"继续转发"_s, [this] { _control(false); },
                                     {.enabled = idle, .busy = controlling, .size = 28});
    QWidget* close =
        ui::iconButton("x-lg"_icon, u"关闭转发状态提示"_s, [this] { _controller.dismissForwardTask(); }, {.size = 28});
    return ui::row(
        {ui::shownWhile([this, progress] { return _controller.forwardTaskSyncError() && progress().hasServerTaskId(); },
                        refresh),
         ui::shownWhile([progress] { return progress().canPause(); }, pause),
         ui::shownWhile([progress] { return !progress().canPause() && progress().canResume(); }, resume), close},
        {.gap = 2});
}

Task<> ForwardTaskBanner::_control(bool pause) {
    try {
        co_await (pause ? _controller.pauseForwardTask() : _controller.resumeForwardTask());
    } catch (const std::exception& failure) {
        ui::showMessage(this, u"转发任务"_s + (pause ? u"暂停"_s : u"继续"_s) + u"失败："_s + errorText(failure));
    }
}

} // namespace quorvia
