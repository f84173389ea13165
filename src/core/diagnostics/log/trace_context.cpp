#include "core/diagnostics/log/trace_context.h"

#include "base/text.h"
#include "core/diagnostics/redaction.h"

#include <utility>

namespace quorvia {

namespace {

constexpr auto kTraceLifetime = 20s;

} // namespace

QString TraceContext::beginTrace(const QString& action, Instant now) {
    _traceExpiry = now + kTraceLifetime;
    return _traceId.emplace(u"tr-%1-%2"_s.arg(QString::number(now.time_since_epoch().count()), hashCodeOf(action)));
}

std::optional<QString> TraceContext::activeTraceId(Instant now) const {
    return now <= _traceExpiry ? _traceId : std::nullopt;
}

std::optional<QString> TraceContext::enterPage(const QString& name) {
    const QString page = cutText(trim(name), kMaxPageLength);
    if (page.isEmpty() || page == _page) {
        return std::nullopt;
    }
    return std::exchange(_page, page);
}

QString hashCodeOf(const QString& text) {
    quint32 hash = 0;
    for (const QChar unit : text) {
        hash = hash * 31 + unit.unicode();
    }
    return QString::number(hash);
}

} // namespace quorvia
