/*
 * Sets up what tests of the profile tab share: a signed-in window, a chat device of the same user
 * and a UI driver. The page reads and reports through callbacks that end in members here, so a
 * test can set or check those values directly. Switches are turned before the tab is shown.
 */
#pragma once

#include "app/shell/app_screen_opener.h"
#include "features/mine/ui/mine_page.h"
#include "shared/components/update/app_update_prompter.h"
#include "standin/services/client_config.h"
#include "support/auth/auth_fixture.h"
#include "support/chat_session/chat_device.h"
#include "support/services/fake_shell.h"
#include "support/ui/ui_driver.h"

#include <gmock/gmock.h>

namespace quorvia::testing {

/// A signed-in window, in which a test shows the profile tab once the server is prepared.
class MineTest : public AuthTest {
protected:
    MineTest() { window.signIn(me); }

    // Takes the controller the chat device has at this moment, which is why turn(), with its
    // restart, belongs before it.
    void showTab() {
        ui.show(new MinePage({.appState = state(),
                              .controller = *chat.controller,
                              .updateService = updates,
                              .onPermissionAttentionChanged = [this](bool missing) { permissionMissing = missing; },
                              .crashReportCount = [this] { return crashCount; },
                              .onCrashReportCountChanged = [this](int count) { crashCount = count; }}));
        // The entry comes late and moves those below it.
        ui.waitFor("品牌账号授权");
    }

    // The server must have the new value before the restarted device loads its switches.
    void turn(const QString& name, bool on) {
        server.family<standin::ClientConfig>().turn(name, on);
        chat.restart();
        await(chat->loadClientSwitches());
    }

    /// The results with which a logged action ended.
    [[nodiscard]] QStringList resultsOf(const QString& action) const {
        // Matches by the start of the name, so "device." also gathers "device.approval.reject".
        // Start events are left out, as they carry no outcome.
        QStringList results;
        for (const Json& event : log.events()) {
            if (event["action"].textOr().startsWith(action) && event["details"]["phase"].textOr() != "start") {
                results.append(event["result"].textOr());
            }
        }
        return results;
    }

    FakeShell shell;
    ChatDevice chat{server, clock, me.id};
    AppUpdatePrompter updates{window.client.api};
    // Stays empty until the page reports for the first time, which differs from a report of false.
    std::optional<bool> permissionMissing;
    int crashCount = 0;
    UiDriver ui;
    // Needs the navigator of ui and so is declared after it.
    AppScreenOpener opener{ui.navigator(), state()};
};

} // namespace quorvia::testing
