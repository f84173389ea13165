#pragma once

#include "base/date_time.h"
#include "base/task.h"
#include "core/diagnostics/log_event.h"

#include <QString>

#include <concepts>
#include <exception>
#include <type_traits>
#include <utility>

namespace quorvia {

/// A user action in the operation log: constructing it records the start, and it knows what its end must repeat.
/// Most actions are simply wrapped by `traced`; one with several endings calls `finish` itself.
class TracedAction {
public:
    TracedAction(QString action, QString targetType, const ActionStart& start = {});

    void finish(const ActionFinish& ending = {}) const;
    /// Finishes with the result "error" and the failure's text.
    void fail(const std::exception& failure, const Json& details = {}) const;

    [[nodiscard]] const QString& traceId() const { return _traceId; }
    [[nodiscard]] qint64 elapsedMs() const;

private:
    QString _action;
    QString _targetType;
    QString _targetId;
    QString _traceId;
    Duration _startedAt;
};

/// Runs `work`, which answers a task, as the given action and passes its value or failure on. The end is recorded
/// even when the caller is gone by then: "success", "error" with the failure's text, or "cancelled".
///
///     co_await traced({u"group.rename"_s, u"group"_s, {.targetId = id}}, [&] { return repository.rename(id, name); });
///
/// `work` is called at once and may capture by reference. `describe` makes the successful end from the work's value,
/// if it has one; it is called later and must own what it reads.
template <std::invocable Work, class Describe>
std::invoke_result_t<Work> traced(TracedAction action, Work work, Describe describe) {
    try {
        if constexpr (std::is_void_v<typename std::invoke_result_t<Work>::Value>) {
            co_await work();
            action.finish(describe());
        } else {
            auto value = co_await work();
            action.finish(describe(std::as_const(value)));
            co_return value;
        }
    } catch (const std::exception& failure) {
        action.fail(failure);
        throw;
    } catch (const Cancelled&) {
        action.finish({.result = QStringLiteral("cancelled")});
        throw;
    }
}

template <std::invocable Work>
std::invoke_result_t<Work> traced(TracedAction action, Work work) {
    return traced(std::move(action), std::move(work), [](const auto&...) { return ActionFinish{}; });
}

} // namespace quorvia
