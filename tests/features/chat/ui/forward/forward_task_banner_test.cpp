#include "features/chat/ui/forward/forward_task_banner.h"

#include <gtest/gtest.h>

namespace quorvia::testing {
namespace {

using Status = ForwardTaskProgress::Status;

TEST(ForwardTaskBanner, TellsWhatTheJobNeedsOfTheUser) {
    const auto job = [](Status status, ForwardTaskProgress progress = {}) {
        progress.jobId = progress.jobId.isNull() ? u"88"_s : progress.jobId;
        progress.status = status;
        progress.totalCount = 10;
        return progress;
    };
    const std::vector<std::tuple<ForwardTaskProgress, std::optional<QString>, QString>> cases{
        {job(Status::running), u"网络异常"_s, "网络异常"},
        {job(Status::incomplete, {.targetCount = 7, .missingTargetCount = 3}), std::nullopt,
         "服务器只持久化了 7/10 个目标；3 个目标未入队，无法自动续发。请仅补发缺失目标，避免重复发送。"},
        {job(Status::queued, {.jobId = u" "_s}), std::nullopt,
         "服务器未回传任务号，页面无法跟踪；任务可能已执行并有部分成功。请先核对目标会话，勿重复转发。"},
        {job(Status::running, {.throttled = true}), std::nullopt,
         "为保护实时聊天，服务器正按群成员成本自动降速；负载恢复后会继续，不需要重新提交。"},
        {job(Status::paused, {.runningCount = 2}), std::nullopt,
         "暂停已生效；2 个已开始目标完成后停止。任务平均速度统计中"},
        {job(Status::paused), std::nullopt, "任务已暂停，可继续聊天；任务平均速度统计中"},
        {job(Status::queued, {.speedPerMinute = 12.5}), std::nullopt, "任务等待执行；任务平均速度 12.5 个目标/分钟"},
        {job(Status::unknown), std::nullopt, "服务器返回了无法识别的任务状态，正在重新核对；请勿重复转发。"},
        {job(Status::running), std::nullopt, "已在后台处理，可继续聊天、切换会话或关闭此页。任务平均速度统计中"},
    };
    for (const auto& [progress, syncError, text] : cases) {
        EXPECT_EQ(forwardTaskSubtitle(progress, syncError), text);
    }
}

TEST(ForwardTaskBanner, WritesTheLastGoodUpdateInLocalTime) {
    const QDateTime morning(QDate(2026, 3, 9), QTime(9, 5, 7));
    EXPECT_EQ(formatForwardTaskTime(toInstant(morning)), "09:05:07");
}

} // namespace
} // namespace quorvia::testing
