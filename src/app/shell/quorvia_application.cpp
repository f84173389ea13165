/*
 * Joins the host to the application: the constructor sets the profile, makes the consent gate the
 * root widget and takes over the error hook. Lifecycle changes are logged and then announced to
 * listeners. An uncaught failure goes to the earlier hook or the console, then to the host and the
 * diagnostics.
 */
#include "app/shell/quorvia_application.h"

#include "app/shell/activity_records.h"
#include "app/shell/kiv_app.h"
#include "base/task.h"
#include "base/worker.h"
#include "core/diagnostics/kiv_diagnostics.h"
#include "core/network/socket/io_kiv_socket.h"
#include "core/platform/app_lifecycle.h"
#include "core/storage/session_store.h"
#include "features/privacy/ui/privacy_consent_gate.h"

#include <QDebug>

#include <utility>

namespace quorvia {

namespace {

constexpr Duration kIdleCheckInterval = 10ms;
constexpr QStringView kDiagnosticsChannel = u"kiv/diagnostics";

void reportNativeError(const QString& message, const QString& stack) {
    callHostBestEffort(kDiagnosticsChannel, {u"reportError"_s, {{u"message"_s, message}, {u"stack"_s, stack}}});
}

} // namespace

QuorviaApplication::QuorviaApplication(const host_api::Launch& launch) : _host(launch.messenger) {
    // Comes before the widgets, as the services inside KivApp take the current session store and
    // log its profile.
    SessionStore::configureProfile(launch.arguments);
    // The gate gets a factory, so KivApp and its services do not exist until it is called.
    _root = std::make_unique<PrivacyConsentGate>([] { return new KivApp; });
    _previousErrorHook = setErrorHook([this](const std::exception_ptr& failure) { _reportUncaught(failure); });
}

QuorviaApplication::~QuorviaApplication() {
    // The installed hook captures this object, so it is replaced before anything is torn down.
    setErrorHook(std::move(_previousErrorHook));
    // The widgets go before the tasks are released; left to the member's own destruction, they
    // would go after.
    _root.reset();
    releaseAllTasks();
}

void QuorviaApplication::setLifecycleState(host_api::LifecycleState state) {
    // Logged first, so that the entry precedes whatever the listeners do.
    recordLifecycleState(state);
    emit AppLifecycle::instance().changed(state);
}

void QuorviaApplication::reportError(std::exception_ptr failure) noexcept {
    quorvia::reportError(failure);
}

void QuorviaApplication::finishPendingWrites(std::function<void()> done) {
    // The preferences keep what a full disk refused, such as the session's cookie; room may be back by now.
    SessionStore::flushCurrent().ignoreFailure();
    _idleCheck.startPeriodic(kIdleCheckInterval, [this, done = std::move(done)] {
        // A write that has just reported back may have a waiter that starts the next.
        if (!hasPendingWork() && !hasReadyTasks() && !IoKivSocket::anyClosing()) {
            _idleCheck.stop();
            done();
        }
    });
}

void QuorviaApplication::_reportUncaught(const std::exception_ptr& failure) const {
    const QString text = errorText(failure);
    // An earlier hook takes the place of the warning, but the host and the diagnostics are told in
    // both cases.
    if (_previousErrorHook) {
        _previousErrorHook(failure);
    } else {
        qWarning().noquote() << "Unhandled failure:" << text;
    }
    reportNativeError(text, QString());
    KivDiagnostics::report(text);
}

} // namespace quorvia
