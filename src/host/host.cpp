#include "host/host.h"

#include "base/error_hook.h"
#include "base/text.h"
#include "core/config/build_settings.h"
#include "host/channels/desktop_channel.h"
#include "host/channels/media_permissions_channel.h"

#include <QCoreApplication>

#include <chrono>
#include <utility>

namespace quorvia::host {

namespace {

// A write that hangs must not leave an invisible process holding the profile for ever.
constexpr std::chrono::seconds kTimeForPendingWrites{15};

os::CredentialVault configuredVault() {
    const BuildSettings& settings = BuildSettings::current();
    return {.entropy = settings.credentialEntropy.toStdString(),
            .keyFile = (settings.supportFolder + u"/credential.key"_s).toStdU16String()};
}

} // namespace

Host::Host(int profile, Tray& tray) : _profile(profile), _window(profile, tray) {
    _messenger.setHandler(host_api::kDesktopChannel, DesktopChannel{
                                                         .window = _window,
                                                         .vault = configuredVault(),
                                                         .programPath = QCoreApplication::applicationFilePath(),
                                                         .requestExit = [this] { requestExit(); },
                                                     });
    _messenger.setHandler(host_api::kMediaPermissionsChannel, MediaPermissionsChannel{});
    connect(&tray, &Tray::exitRequested, this, &Host::requestExit);
    connect(&_writesDeadline, &QTimer::timeout, this, &Host::_finish);
}

Host::~Host() {
    _window.retire();
    _messenger.close();
    _application.reset();
}

bool Host::start(host_api::Entry entry, QStringList arguments) {
    arguments.append(u"--kiv-profile=%1"_s.arg(_profile));
    const host_api::Launch launch{.arguments = std::move(arguments), .messenger = _messenger};
    _application.reset(entry(&launch));
    if (!_application) {
        return false;
    }
    connect(&_window, &HostWindow::lifecycleChanged, this,
            [this](host_api::LifecycleState state) { _application->setLifecycleState(state); });
    _window.open(_application->root());
    return true;
}

void Host::requestExit() {
    if (!std::exchange(_exitRequested, true)) {
        QMetaObject::invokeMethod(this, &Host::_detach, Qt::QueuedConnection);
    }
}

void Host::reportError(const std::exception_ptr& failure) {
    QMetaObject::invokeMethod(this, [this, failure] {
        if (_application) {
            _application->reportError(failure);
        } else {
            qWarning("Unhandled failure: %s", qUtf8Printable(errorText(failure)));
        }
    });
}

void Host::_detach() {
    _writesDeadline.start(kTimeForPendingWrites);
    _window.retire();
    _application->setLifecycleState(host_api::LifecycleState::detached);
    _application->finishPendingWrites(
        [this] { QMetaObject::invokeMethod(this, &Host::_finish, Qt::QueuedConnection); });
}

void Host::_finish() {
    if (_writesDeadline.isActive()) {
        _writesDeadline.stop();
        emit finished();
    }
}

} // namespace quorvia::host
