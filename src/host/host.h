#pragma once

#include "host/channels/channel_messenger.h"
#include "host/host_window.h"
#include "host_api/host_api.h"

#include <QObject>
#include <QTimer>

#include <exception>
#include <memory>

namespace quorvia::host {

/// Joins the application to the window, the tray and the channels, from its start to its orderly end.
class Host final : public QObject {
    Q_OBJECT

public:
    Host(int profile, Tray& tray);
    ~Host() override;

    /// Creates the application and shows it. If it cannot start, nothing is shown and the answer is false.
    [[nodiscard]] bool start(host_api::Entry entry, QStringList arguments);

    /// On a later turn, takes the window away and lets the application finish its writes; then `finished`.
    void requestExit();

    /// Hands a failure to the application. Any thread may call it.
    void reportError(const std::exception_ptr& failure);

signals:
    void finished();

private:
    void _detach();
    void _finish();

    int _profile;
    HostWindow _window;
    ChannelMessenger _messenger;
    QTimer _writesDeadline;
    bool _exitRequested = false;
    std::unique_ptr<host_api::Application> _application;
};

} // namespace quorvia::host
