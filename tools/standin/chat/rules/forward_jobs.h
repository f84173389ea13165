#pragma once

#include "standin/chat/rules/messenger.h"

#include <QJsonObject>
#include <QList>

#include <map>

namespace standin::chat {

struct ForwardJob {
    Id id = 0;
    Id owner = 0;
    QList<Draft> messages;
    QList<Target> targets;
    int delivered = 0;
    int failed = 0;
    bool paused = false;

    int done() const { return delivered + failed; }
    bool finished() const { return done() == targets.size(); }
};

/// Forwards messages to many conversations. A job moves on by `pace` targets whenever its progress is read, so a test
/// decides how many polls it takes.
class ForwardJobs {
public:
    explicit ForwardJobs(Messenger& messenger) : _messenger(messenger) {}

    ForwardJob& submit(Id owner, QList<Draft> messages, QList<Target> targets);
    /// Refuses a job that is not the user's.
    ForwardJob& job(Id owner, Id jobId);
    void advance(ForwardJob& job);
    QJsonObject progress(const ForwardJob& job) const;

    int pace = 100;
    /// Reports the jobs as slowed down for the sake of live chat.
    bool throttled = false;

private:
    Messenger& _messenger;
    std::map<Id, ForwardJob> _jobs;
};

} // namespace standin::chat
