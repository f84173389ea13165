/*
 * Runs a real host inside the test process, with a recording application in place of the real one.
 * The entry function creates that application, which publishes itself through a static pointer;
 * the fixture reaches its window and messenger that way. A test therefore calls start before
 * anything that needs the application, and has one application at a time.
 */
#pragma once

#include "host/fake_tray.h"
#include "host/host.h"
#include "support/waiting.h"

#include <QWidget>

#include <gmock/gmock.h>

#include <optional>
#include <vector>

namespace quorvia::testing {

/// Notes what the host tells it.
struct RecordingApplication final : host_api::Application {
    // Null before the application is created and after it is destroyed, so the fixture's accessors
    // are valid only in between.
    static inline RecordingApplication* current = nullptr;

    explicit RecordingApplication(host_api::Messenger& host) : messenger(host) { current = this; }
    ~RecordingApplication() override { current = nullptr; }

    QWidget& root() override { return widget; }
    void setLifecycleState(host_api::LifecycleState state) override { states.push_back(state); }
    void reportError(std::exception_ptr /*failure*/) noexcept override {}
    // The callback is kept and not run: a test decides when the writes are finished by calling
    // writesDone.
    void finishPendingWrites(std::function<void()> done) override { writesDone = std::move(done); }

    host_api::Messenger& messenger;
    QWidget widget;
    std::vector<host_api::LifecycleState> states;
    std::function<void()> writesDone;
};

/// A host with a fake tray, driven through its channels as the application would.
class RunningHost : public ::testing::Test {
protected:
    void start() {
        const host_api::Entry entry = [](const host_api::Launch* launch) noexcept -> host_api::Application* {
            return new RecordingApplication(launch->messenger);
        };
        ASSERT_TRUE(host.emplace(1, tray).start(entry, {}));
        waitUntil([] { return window().isActiveWindow(); });
    }

    static RecordingApplication& application() { return *RecordingApplication::current; }
    static QWidget& window() { return *application().widget.window(); }

    // Turns the asynchronous reply into a return value. A reply from inside send is reported as a
    // failure, so the check has to come before the wait.
    static host_api::Reply call(const QString& method, host_api::Arguments arguments = {},
                                QStringView channel = host_api::kDesktopChannel) {
        std::optional<host_api::Reply> answer;
        application().messenger.send(channel.toString(), {method, std::move(arguments)},
                                     [&answer](host_api::Reply reply) { answer = std::move(reply); });
        EXPECT_FALSE(answer) << "answered from inside send";
        waitUntil([&answer] { return answer.has_value(); });
        return *answer;
    }

    /// Both throw on another kind of reply.
    template <class T = std::monostate>
    static T valueOf(const host_api::Reply& reply) {
        return std::get<T>(std::get<host_api::Success>(reply).value);
    }
    static QString errorOf(const host_api::Reply& reply) {
        const auto& error = std::get<host_api::Error>(reply);
        return error.code + ": " + error.message;
    }

    FakeTray tray;
    // Declared after the tray it is given, and so destroyed before it.
    std::optional<host::Host> host;
};

} // namespace quorvia::testing
