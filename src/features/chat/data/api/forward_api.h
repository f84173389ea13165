#pragma once

#include "features/chat/data/api/api_module.h"
#include "features/chat/data/api/forward_task_progress.h"
#include "features/chat/data/api/request_fields.h"

namespace quorvia {

/// Forward jobs, which the server runs. `fallbackTotal` stands in where a reply names no total.
class ForwardApi : public ApiModule {
public:
    using ApiModule::ApiModule;

    Task<ForwardTaskProgress> forwardMessages(KivChat source, QString sourceChatlinkid, QStringList mids,
                                              ChatTargets targets);
    Task<ForwardTaskProgress> forwardTaskStatus(QString jobId, int fallbackTotal);
    Task<ForwardTaskProgress> pauseForwardTask(QString jobId, int fallbackTotal);
    Task<ForwardTaskProgress> resumeForwardTask(QString jobId, int fallbackTotal);
};

} // namespace quorvia
