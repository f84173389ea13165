#pragma once

#include "base/task.h"
#include "features/chat/data/api/broadcast_api.h"
#include "features/chat/data/controller/home/home_loader.h"

namespace quorvia {

/// Sends one message to many friends and groups. A broadcast that has begun outlives the session.
class Broadcaster : public Collaborator {
public:
    Broadcaster(SessionContext& context, HomeLoader& home) : Collaborator(context), _home(home) {}

    Task<> sendText(ChatTargets targets, QString text);
    Task<> sendAudio(ChatTargets targets, BroadcastFile file, qint64 durationSeconds);
    Task<> sendImage(ChatTargets targets, BroadcastFile file);

private:
    HomeLoader& _home;
};

} // namespace quorvia
