#include "features/chat/data/api/forward_api.h"

#include "features/chat/domain/policy/chat_target_limit.h"

#include <stdexcept>

namespace quorvia {
namespace {

Form jobField(const QString& jobId) {
    if (isBlank(jobId)) {
        throw std::invalid_argument("Invalid argument (jobId): A server task id is required");
    }
    return {{"jobid", trim(jobId)}};
}

} // namespace

Task<ForwardTaskProgress> ForwardApi::forwardMessages(KivChat source, QString sourceChatlinkid, QStringList mids,
                                                      ChatTargets targets) {
    checkTargetLimit(targets);
    const Form fields = chatFields(source, sourceChatlinkid)
                            .merge({
                                {"mids", mids.join(u',')},
                                {"uids", targets.uids.join(u',')},
                                {"groupids", targets.groupIds.join(u',')},
                            });
    const Json reply = co_await _post(u"/chat/msgForward.tio_x"_s, fields, chatlinkidQuery(fields));
    co_return ForwardTaskProgress::fromResponse(reply, chatTargetCount(targets.uids, targets.groupIds));
}

Task<ForwardTaskProgress> ForwardApi::forwardTaskStatus(QString jobId, int fallbackTotal) {
    const Json reply = co_await _get(u"/chat/msgForwardStatus.tio_x"_s, jobField(jobId));
    co_return ForwardTaskProgress::fromResponse(reply, fallbackTotal);
}

Task<ForwardTaskProgress> ForwardApi::pauseForwardTask(QString jobId, int fallbackTotal) {
    const Json reply = co_await _post(u"/chat/msgForwardPause.tio_x"_s, jobField(jobId));
    co_return ForwardTaskProgress::fromResponse(reply, fallbackTotal);
}

Task<ForwardTaskProgress> ForwardApi::resumeForwardTask(QString jobId, int fallbackTotal) {
    const Json reply = co_await _post(u"/chat/msgForwardResume.tio_x"_s, jobField(jobId));
    co_return ForwardTaskProgress::fromResponse(reply, fallbackTotal);
}

} // namespace quorvia
