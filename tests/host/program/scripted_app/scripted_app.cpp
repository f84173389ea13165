// Stands in for the application library. It obeys lines on standard input and tells what it sees on standard output.

#include "base/error_hook.h"
#include "host_api/host_api.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <iostream>

namespace quorvia::testing {
namespace {

using namespace host_api;

void say(const QString& line) {
    // std::endl flushes. Standard output is a pipe here, and a line left in the buffer would keep
    // the test waiting.
    std::cout << line.toStdString() << std::endl;
}

// Puts a reply on one line. Bytes become hex, so 0x01 0xAB reads "01ab" and can be sent back as an
// operand; a success without text or bytes reads "done".
QString describe(const Reply& reply) {
    if (const auto* error = std::get_if<host_api::Error>(&reply)) {
        return error->code + ": " + error->message;
    }
    const Value& value = std::get<Success>(reply).value;
    if (const auto* bytes = std::get_if<QByteArray>(&value)) {
        return QString::fromLatin1(bytes->toHex());
    }
    const auto* text = std::get_if<QString>(&value);
    return text ? *text : "done";
}

int overflowTheStack(int depth) {
    // The volatile read has to happen at every level, so the compiler cannot settle in advance how
    // the recursion ends.
    static volatile bool deeper = true;
    return deeper ? overflowTheStack(depth + 1) + 1 : depth;
}

/// Lets every event it is sent end in an exception.
class Thrower final : public QObject {
protected:
    bool event(QEvent* /*event*/) override { throw std::runtime_error("from a handler after the host"); }
};

class ScriptedApplication final : public Application {
public:
    explicit ScriptedApplication(const Launch& launch) : _messenger(launch.messenger) {
        // The greeting waits for the event loop, because during construction the root is not yet
        // inside the host's titled window. The arguments are copied, as the lambda runs after this
        // call has returned.
        QTimer::singleShot(0, &_root, [this, arguments = launch.arguments] {
            say(_root.window()->windowTitle() + "|" + arguments.join('|'));
        });
        QObject::connect(&_input, &QSocketNotifier::activated, &_root, [this] { _obeyLine(); });
    }

    ~ScriptedApplication() override {
        say("destroyed");
        if (_throwWhenDestroyed) {
            QEvent event(QEvent::User);
            // The exception has to be caught during event delivery: one that left this destructor
            // would terminate the process.
            QCoreApplication::sendEvent(&_thrower, &event);
        }
    }

    QWidget& root() override { return _root; }

    void setLifecycleState(LifecycleState state) override {
        if (state == LifecycleState::detached) {
            say("detached");
        }
    }

    void reportError(std::exception_ptr failure) noexcept override { say("error: " + errorText(failure)); }

    void finishPendingWrites(std::function<void()> done) override {
        // The delay makes the host wait for done; if it went on at once, "written" would be
        // missing or late.
        QTimer::singleShot(20, &_root, [done = std::move(done)] {
            say("written");
            done();
        });
    }

private:
    void _obeyLine() {
        std::string line;
        if (!std::getline(std::cin, line)) {
            QCoreApplication::quit();
            // A closed pipe stays readable, so the notifier would fire again and again until the
            // loop ends.
            _input.setEnabled(false);
            return;
        }
        const QString command = QString::fromStdString(line).section(' ', 0, 0);
        // Everything after the first space belongs to the operand, further spaces included.
        const QString operand = QString::fromStdString(line).section(' ', 1);
        if (command == "throw") {
            throw std::runtime_error("from a handler");
        }
        if (command == "throwWhenDestroyed") {
            _throwWhenDestroyed = true;
            say("armed");
            return;
        }
        if (command == "abort") {
            std::abort();
        }
        if (command == "overflow") {
            overflowTheStack(0);
        }
        // The operand goes along both as text and as bytes, so commands that take either need no
        // code of their own. fromHex skips characters that are not hex digits.
        const Arguments arguments{{"plaintext", operand}, {"protected", QByteArray::fromHex(operand.toLatin1())}};
        _messenger.send(kDesktopChannel.toString(), {command, arguments}, [](Reply reply) { say(describe(reply)); });
    }

    Messenger& _messenger;
    Thrower _thrower;
    bool _throwWhenDestroyed = false;
    QWidget _root;
    // Descriptor 0 is standard input. Declared after _root, the notifier is destroyed before the
    // widget its connection uses.
    QSocketNotifier _input{0, QSocketNotifier::Read};
};

} // namespace

// Null tells the program that the application cannot start; otherwise the caller takes over the
// new object.
extern "C" Q_DECL_EXPORT Application* quorvia_create_application(const Launch* launch) noexcept {
    return launch->arguments.contains("--refuse") ? nullptr : new ScriptedApplication(*launch);
}

} // namespace quorvia::testing
