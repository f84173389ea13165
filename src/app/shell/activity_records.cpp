/*
 * Writes lifecycle changes and navigation steps to the operation log. recordNavigationOf ties a
 * navigator's signals to recordRoute, which also sets the log's current page, and
 * recordLifecycleState attaches that page to its own entries.
 */
#include "app/shell/activity_records.h"

#include "base/text.h"
#include "core/config/app_version.h"
#include "core/diagnostics/kiv_operation_log.h"
#include "shared/components/kit/navigation/navigator.h"

#include <functional>

namespace quorvia {

namespace {

using host_api::LifecycleState;

// detached leaves the switch by its break, so the last return serves it as well as a value outside
// the enum.
QString nameOf(LifecycleState state) {
    switch (state) {
    case LifecycleState::resumed:
        return u"resumed"_s;
    case LifecycleState::inactive:
        return u"inactive"_s;
    case LifecycleState::hidden:
        return u"hidden"_s;
    case LifecycleState::detached:
        break;
    }
    return u"detached"_s;
}

} // namespace

void recordLifecycleState(LifecycleState state) {
    const Json details =
        Json::object({{"platform", kPlatformName.toString()}, {"page", KivOperationLog::currentPage()}});
    KivOperationLog::record(u"lifecycle"_s, nameOf(state), {.details = details});
    if (state == LifecycleState::hidden || state == LifecycleState::detached) {
        KivOperationLog::flushNow();
    }
}

void recordRoute(const QString& action, const ui::Route* route) {
    QString name = route->routeName();
    if (name.isEmpty()) {
        // An unnamed route goes by its class without the namespaces, so quorvia::ui::Page becomes
        // Page. The log's current page stays as it was.
        name = QString::fromLatin1(route->metaObject()->className()).section(u"::"_s, -1);
    } else {
        KivOperationLog::setPage(name);
    }
    KivOperationLog::record(u"navigation"_s, action, {.details = Json::object({{"route", name}})});
}

void recordNavigationOf(ui::Navigator& navigator) {
    const auto record = [&navigator](auto signal, const QString& action) {
        // The action is captured by value, because the connection outlives this call and its
        // argument.
        QObject::connect(&navigator, signal, &navigator, [action](ui::Route* route) { recordRoute(action, route); });
    };
    record(&ui::Navigator::pushed, u"push"_s);
    record(&ui::Navigator::popped, u"pop"_s);
    record(&ui::Navigator::replaced, u"replace"_s);
}

} // namespace quorvia
