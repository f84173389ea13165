#include "core/diagnostics/traced_action.h"

#include "base/clock.h"
#include "core/diagnostics/kiv_operation_log.h"

namespace quorvia {

TracedAction::TracedAction(QString action, QString targetType, const ActionStart& start)
    : _action(std::move(action)),
      _targetType(std::move(targetType)),
      _targetId(start.targetId),
      _traceId(KivOperationLog::beginAction(_action, _targetType, start)),
      _startedAt(Clock::current().elapsed()) {}

void TracedAction::finish(const ActionFinish& ending) const {
    KivOperationLog::finishAction(_action, _targetId, _targetType, _traceId, ending);
}

void TracedAction::fail(const std::exception& failure, const Json& details) const {
    finish({.result = u"error"_s, .message = errorText(failure), .details = details});
}

qint64 TracedAction::elapsedMs() const {
    return toMilliseconds(Clock::current().elapsed() - _startedAt);
}

} // namespace quorvia
