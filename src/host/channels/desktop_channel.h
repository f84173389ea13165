#pragma once

#include "host/host_window.h"
#include "host/os/credential_vault.h"
#include "host_api/host_api.h"

#include <functional>

namespace quorvia::host {

/// Answers the calls that need the window, the tray, the clipboard, the user's credentials or the process.
struct DesktopChannel {
    HostWindow& window;
    os::CredentialVault vault;
    /// What is started for another account's window.
    QString programPath;
    /// Called before the reply is delivered, so it must leave the work to a later turn.
    std::function<void()> requestExit;

    [[nodiscard]] host_api::Reply operator()(const host_api::MethodCall& call) const;
};

} // namespace quorvia::host
