/*
 * Works forwarding jobs off in slices: `submit` stores a job, `advance` sends all its messages to
 * the next targets, and `progress` turns the counters into JSON. Delivered plus failed is also the
 * index of the next target, so the counters double as the job's cursor.
 */
#include "standin/chat/rules/forward_jobs.h"

namespace standin::chat {
namespace {

QString statusOf(const ForwardJob& job) {
    // Tested before the pause, so a job paused after its last target still reports its outcome. An
    // empty target list counts as finished at once.
    if (job.finished()) {
        return job.failed == 0 ? QString("succeeded") : QString("partial");
    }
    if (job.paused) {
        return "paused";
    }
    return job.done() == 0 ? QString("queued") : QString("running");
}

} // namespace

ForwardJob& ForwardJobs::submit(Id owner, QList<Draft> messages, QList<Target> targets) {
    // With two jobs stored the new id is 3. Ids stay unique only while no job is erased from the
    // map.
    const Id id = std::ssize(_jobs) + 1;
    return _jobs[id] = {.id = id, .owner = owner, .messages = std::move(messages), .targets = std::move(targets)};
}

ForwardJob& ForwardJobs::job(Id owner, Id jobId) {
    const auto found = _jobs.find(jobId);
    require(found != _jobs.end() && found->second.owner == owner, "转发任务不存在");
    return found->second;
}

void ForwardJobs::advance(ForwardJob& job) {
    for (int step = 0; step < pace && !job.paused && !job.finished(); ++step) {
        const Target target = job.targets.at(job.done());
        if (!_messenger.maySend(job.owner, target)) {
            // Counting the refusal moves the cursor on; without it the loop would try the same
            // target again.
            ++job.failed;
            continue;
        }
        for (const Draft& message : std::as_const(job.messages)) {
            _messenger.post(job.owner, target, message);
        }
        ++job.delivered;
    }
}

QJsonObject ForwardJobs::progress(const ForwardJob& job) const {
    // Clients poll about once a second.
    const int perMinute = job.done() == 0 ? 0 : std::min(pace, job.done()) * 60;
    return {{"jobId", QString::number(job.id)},  {"accepted", true},
            {"status", statusOf(job)},           {"totalCount", job.targets.size()},
            {"targetCount", job.targets.size()}, {"successCount", job.delivered},
            {"failureCount", job.failed},        {"throttled", throttled},
            {"speedPerMinute", perMinute}};
}

} // namespace standin::chat
