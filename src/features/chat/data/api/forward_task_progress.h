#pragma once

#include "base/date_time.h"
#include "base/json.h"

namespace quorvia {

/// How far the server has come with forwarding messages to many targets.
struct ForwardTaskProgress {
    enum class Status { queued, running, paused, succeeded, partial, incomplete, unknown };

    /// Empty when the reply carried none.
    QString jobId;
    Status status = Status::unknown;
    int totalCount = 0;
    /// The targets that the server has persisted, and those it did not queue.
    int targetCount = 0;
    int missingTargetCount = 0;
    /// The server slowed the job down to protect live chat.
    bool throttled = false;
    int successCount = 0;
    int failureCount = 0;
    int runningCount = 0;
    double speedPerMinute = 0;
    bool accepted = true;
    /// The server recognised the request as a repeat.
    bool duplicate = false;

    /// Never fails: what is missing takes its fallback.
    [[nodiscard]] static ForwardTaskProgress fromResponse(const Json& reply, qint64 fallbackTotal);
    [[nodiscard]] ForwardTaskProgress copyWith(const QString& newJobId) const;

    [[nodiscard]] int completedCount() const;
    /// From 0 to 1.
    [[nodiscard]] double completion() const;
    [[nodiscard]] bool hasServerTaskId() const { return !isBlank(jobId); }
    [[nodiscard]] bool needsManualVerification() const { return accepted && !hasServerTaskId(); }
    [[nodiscard]] bool isPaused() const { return status == Status::paused; }
    [[nodiscard]] bool isFinished() const;
    [[nodiscard]] bool canPause() const;
    [[nodiscard]] bool canResume() const { return hasServerTaskId() && !isFinished() && isPaused(); }

    /// The server's word for the status.
    [[nodiscard]] QString statusText() const;
    [[nodiscard]] QString label() const;
    [[nodiscard]] QString speedLabel() const;

    friend bool operator==(const ForwardTaskProgress&, const ForwardTaskProgress&) = default;
};

/// The wait after that many failed status reads in a row.
[[nodiscard]] Duration forwardTaskPollRetryDelay(int failures);

} // namespace quorvia
