#pragma once

#include "base/error_hook.h"

#include <QEvent>
#include <QObject>
#include <QStringList>
#include <QTemporaryDir>

/// What every test runs in: folders of its own, no display, and an error hook that fails it.
namespace quorvia::testing {

/// A path in the running test's own folder, which goes when the test ends.
[[nodiscard]] QString testPath(const QString& name);

/// While it lives, failures that reach the error hook are collected and do not fail the test.
class ExpectedErrors {
public:
    ExpectedErrors();
    ExpectedErrors(const ExpectedErrors&) = delete;
    ExpectedErrors& operator=(const ExpectedErrors&) = delete;
    ~ExpectedErrors();

    [[nodiscard]] const QStringList& texts() const { return _texts; }

private:
    QStringList _texts;
    ErrorHook _previous;
};

/// Points `BuildSettings` at a new, empty folder for as long as it lives.
class PrivateFolders {
public:
    PrivateFolders();

private:
    QTemporaryDir _root;
};

/// Sends an exception that leaves an event handler to the error hook, as the host does.
template <class Application>
class GuardedApplication final : public Application {
public:
    GuardedApplication(int& argc, char** argv) : Application(argc, argv) {}

    bool notify(QObject* receiver, QEvent* event) override {
        bool handled = false;
        runGuarded([&] { handled = Application::notify(receiver, event); });
        return handled;
    }
};

/// Called before the application object is made.
void prepareProcess();
int runTests(int argc, char** argv);

} // namespace quorvia::testing
