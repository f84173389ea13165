#pragma once

#include "app/shell/quorvia_application.h"
#include "features/auth/data/kiv_app_state.h"
#include "support/fake_clock.h"
#include "support/host/fake_host.h"
#include "support/services/fake_shell.h"
#include "support/standin/test_server.h"
#include "support/ui/ui_driver.h"
#include "support/waiting.h"

#include <gtest/gtest.h>

#include <memory>

namespace quorvia::testing {

/// Runs the whole application against a stand-in server, with the fake host, shell and clock:
///
///     TEST_F(ContactsJourney, AddsAFriend) {
///         startSignedIn(me);
///         ui().click("通讯录");
///
/// The manifest names the server's enterprise as the default. Time moves only with `clock`.
class AppTest : public ::testing::Test {
protected:
    AppTest();
    ~AppTest() override;

    /// Starts the application as the host would, after ending the one that runs. Waits for nothing.
    void launch(int profile = 1);
    /// Launches, and waits until the sign-in page has the default enterprise and what that offers.
    void start(int profile = 1);
    void startSignedIn(const standin::Account& user, int profile = 1);
    /// Ends the application with its preferences on disk.
    void quit();

    /// Fills the sign-in form, agrees, and presses the button.
    void submitSignIn(const QString& account, const QString& password);
    /// The same, and waits for the user's home.
    void signIn(const standin::Account& user);
    void waitForHome(const standin::Account& user);
    void signOut();
    /// The client spaces its configuration fetches and IM connections. This moves the wall clock on so that the next
    /// one need not wait, and fires no timer.
    void passConnectionSpacing();

    [[nodiscard]] UiDriver& ui() const { return *_driver; }
    [[nodiscard]] QuorviaApplication& application() const { return *_application; }
    [[nodiscard]] KivAppState& appState() const;
    /// The screen of that class, or null.
    template <class Screen>
    [[nodiscard]] Screen* find() const {
        settle();
        return _application->root().findChild<Screen*>();
    }
    /// Of the operation log and of the start-up diagnostics, oldest first.
    [[nodiscard]] static QList<Json> events(const QString& action);
    [[nodiscard]] static QList<Json> milestones(const QString& action);

    FakeClock clock;
    TestServer server;
    FakeHost host;
    FakeShell shell;

private:
    std::unique_ptr<QuorviaApplication> _application;
    std::unique_ptr<UiDriver> _driver;
};

} // namespace quorvia::testing
