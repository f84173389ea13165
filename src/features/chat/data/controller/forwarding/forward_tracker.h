#pragma once

#include "base/task.h"
#include "features/chat/data/controller/forwarding/forward_status.h"
#include "features/chat/data/controller/home/home_loader.h"

#include <QList>

#include <optional>

namespace quorvia {

/// Submits a forward job and follows it on the server. It never submits a job twice.
class ForwardTracker : public ChatService {
public:
    enum class Control { pause, resume };

    ForwardTracker(const ChatState& state, HomeLoader& home) : ChatService(state), _home(home) {}

    [[nodiscard]] const ForwardStatus& status() const { return _status; }

    /// None without an open conversation or without messages.
    Task<std::optional<ForwardTaskProgress>> forward(QList<KivMessage> messages, QList<KivContact> contacts,
                                                     QList<KivGroup> groups);
    /// Never fails: a failed read shows in `ForwardStatus::syncError` and is repeated later.
    Task<> refresh();
    Task<> control(Control control);
    void dismiss();

private:
    /// A job is shown that the server can be asked about, and no request about it runs.
    [[nodiscard]] bool _canAsk() const;
    void _takeProgress(ForwardTaskProgress progress);
    void _schedulePoll();

    HomeLoader& _home;
    ForwardStatus _status;
    int _pollFailures = 0;
    SessionTimer _pollTimer{_context};
    /// Raised whenever the job is replaced or dismissed, which silences a read that is under way.
    int _epoch = 0;
};

} // namespace quorvia
