/*
 * Turns a `LogEvent` into the flat JSON object that is logged. What the caller left open is filled
 * from the trace context and the platform, and texts are cut to fixed lengths. Device, user and
 * enterprise are missing here, because `IdentityStamp` merges them in afterwards.
 */
#include "core/diagnostics/log/event_builder.h"

#include "core/config/app_version.h"
#include "core/diagnostics/log/trace_context.h"
#include "core/diagnostics/redaction.h"

#include <QSysInfo>

namespace quorvia {

Json buildEvent(const QString& category, const QString& action, const LogEvent& event, const TraceContext& context,
                Instant now) {
    // Only an absent id falls back to the active trace. One that is set but empty stays empty,
    // which keeps the event out of the running trace; the page below follows the same rule.
    const QString traceId = event.traceId ? *event.traceId : context.activeTraceId(now).value_or(QString());
    return Json::fromMembers({
        {u"eventId"_s,
         QString::number(now.time_since_epoch().count()) + u'-' + hashCodeOf(category) + u'-' + hashCodeOf(action)},
        {u"occurredAt"_s, toIsoText(now, TimeZone::utc)},
        {u"category"_s, cutText(category, 80)},
        {u"action"_s, cutText(action, 120)},
        {u"result"_s, cutText(event.result, 32)},
        {u"message"_s, cutText(event.message, 1200)},
        {u"chatlinkid"_s, cutText(event.chatlinkid, 80)},
        {u"traceId"_s, cutText(traceId, 120)},
        {u"page"_s, cutText(event.page.value_or(context.page()), TraceContext::kMaxPageLength)},
        {u"targetType"_s, cutText(event.targetType, 80)},
        {u"targetId"_s, cutText(event.targetId, 160)},
        {u"platform"_s, kPlatformName.toString()},
        {u"platformVersion"_s, cutText(platformVersionText(), 240)},
        {u"appVersion"_s, kAppVersionWithBuild.toString()},
        {u"packageName"_s, u"com.quorviaim.im"_s},
        {u"details"_s, sanitizedEventDetails(event.details)},
    });
}

const QString& platformVersionText() {
    // Put together at the first call and kept for the life of the process.
    static const QString text = u"%1 (%2)"_s.arg(QSysInfo::prettyProductName(), QSysInfo::kernelVersion());
    return text;
}

} // namespace quorvia
