#include "features/chat/data/api/forward_task_progress.h"

#include "features/chat/data/api/reply_readers.h"

#include <algorithm>
#include <array>

namespace quorvia {
namespace {

using Status = ForwardTaskProgress::Status;

/// In the order of `Status`.
constexpr std::array<QStringView, 7> kStatusTexts{u"queued",  u"running",    u"paused", u"succeeded",
                                                  u"partial", u"incomplete", u"unknown"};

Status statusFrom(const Json& value) {
    const auto found = std::ranges::find(kStatusTexts, trim(value.textOr()).toLower());
    return found == kStatusTexts.end() ? Status::unknown : static_cast<Status>(found - kStatusTexts.begin());
}

/// Gateways wrap the job in up to three levels of "data".
Json jobIn(const Json& reply) {
    constexpr int kMaxLevels = 3;
    Json job;
    Json next = reply["data"];
    for (int level = 0; level < kMaxLevels && next.isObject() && !job.contains("jobId"); ++level) {
        job = next;
        next = job["data"];
    }
    return job;
}

int countIn(const Json& job, Key key, qint64 fallback = 0) {
    return std::max(clampToInt(intValue(job[key], fallback)), 0);
}

bool claimsToBeOver(const ForwardTaskProgress& progress) {
    return progress.status == Status::succeeded || progress.status == Status::partial;
}

/// The server calls the job over, but its numbers do not add up to the total.
bool fallsShort(const ForwardTaskProgress& progress) {
    return claimsToBeOver(progress) && progress.completedCount() < progress.totalCount;
}

} // namespace

ForwardTaskProgress ForwardTaskProgress::fromResponse(const Json& reply, qint64 fallbackTotal) {
    const Json job = jobIn(reply);
    ForwardTaskProgress progress{
        .jobId = trim(job["jobId"].textOr()),
        .status = statusFrom(job["status"]),
        .totalCount = countIn(job, "totalCount", fallbackTotal),
        .throttled = flagValue(job["throttled"]),
        .successCount = countIn(job, "successCount"),
        .failureCount = countIn(job, "failureCount"),
        .runningCount = countIn(job, "runningCount"),
        .speedPerMinute = std::max(parseDouble(job["speedPerMinute"].textOr()).value_or(0), 0.0),
        .accepted = job["accepted"].asBool() != false,
        .duplicate = job["duplicate"].asBool() == true,
    };
    const int total = progress.totalCount;
    progress.targetCount = std::min(countIn(job, "targetCount", total), total);
    progress.missingTargetCount = std::min(countIn(job, "missingTargetCount"), total);
    if (fallsShort(progress)) {
        progress.status = Status::incomplete;
        if (!job.contains("targetCount")) {
            progress.targetCount = progress.completedCount();
        }
        if (!job.contains("missingTargetCount")) {
            progress.missingTargetCount = total - progress.completedCount();
        }
    }
    return progress;
}

ForwardTaskProgress ForwardTaskProgress::copyWith(const QString& newJobId) const {
    ForwardTaskProgress copy = *this;
    copy.jobId = newJobId;
    return copy;
}

int ForwardTaskProgress::completedCount() const {
    return static_cast<int>(std::min<qint64>(qint64{successCount} + failureCount, totalCount));
}

double ForwardTaskProgress::completion() const {
    return totalCount > 0 ? static_cast<double>(completedCount()) / totalCount : 0;
}

bool ForwardTaskProgress::isFinished() const {
    if (claimsToBeOver(*this)) {
        return !fallsShort(*this);
    }
    return status == Status::incomplete || (totalCount > 0 && completedCount() == totalCount);
}

bool ForwardTaskProgress::canPause() const {
    return hasServerTaskId() && !isFinished() && (status == Status::queued || status == Status::running);
}

QString ForwardTaskProgress::statusText() const {
    return kStatusTexts.at(qToUnderlying(status)).toString();
}

QString ForwardTaskProgress::label() const {
    const auto ofTotal = [this](int count) { return u"%1/%2"_s.arg(count).arg(totalCount); };
    const QString completed = ofTotal(completedCount());
    const QString failures = failureCount > 0 ? u"，失败 %1"_s.arg(failureCount) : QString();
    if (!accepted) {
        return u"转发任务创建失败，请稍后重试"_s;
    }
    if (!hasServerTaskId()) {
        return u"服务端未返回任务编号，当前无法确认转发进度"_s;
    }
    if (throttled && !isFinished()) {
        return u"服务器负载保护：群发已自动降速，普通聊天优先（%1）"_s.arg(completed);
    }
    if (fallsShort(*this)) {
        return u"服务端状态待核对：已确认 %1，正在同步剩余目标"_s.arg(completed);
    }
    switch (status) {
    case Status::incomplete:
        return u"转发未完整：已发送 %1%2，%3 个目标未入队"_s.arg(ofTotal(successCount), failures,
                                                                 QString::number(missingTargetCount));
    case Status::succeeded:
        return u"转发完成："_s + ofTotal(successCount);
    case Status::partial:
        return u"转发完成：成功 %1，失败 %2"_s.arg(successCount).arg(failureCount);
    case Status::paused:
        return u"已暂停："_s + completed;
    case Status::queued:
        return u"转发任务已排队：0/%1"_s.arg(totalCount);
    case Status::unknown:
        return u"转发任务状态待核对："_s + completed;
    case Status::running:
        break;
    }
    return u"正在转发："_s + completed + failures;
}

QString ForwardTaskProgress::speedLabel() const {
    return speedPerMinute > 0 ? u"任务平均速度 %1 个目标/分钟"_s.arg(speedPerMinute, 0, 'f', 1)
                              : u"任务平均速度统计中"_s;
}

Duration forwardTaskPollRetryDelay(int failures) {
    constexpr std::array kDelays{2s, 4s, 8s, 16s, 30s};
    return kDelays.at(std::clamp<qsizetype>(failures, 1, std::ssize(kDelays)) - 1);
}

} // namespace quorvia
