#include "support/application.h"

#include "base/error_hook.h"
#include "base/worker.h"

#include <QDir>

#include <cstdio>
#include <cstdlib>

namespace quorvia::fuzzing {
namespace {

/// Where the program keeps its files, which go with it.
QByteArray home;

void removeHome() {
    QDir(QString::fromLocal8Bit(home)).removeRecursively();
}

} // namespace

void startApplication(const char* name) {
    home = QDir::tempPath().toLocal8Bit() + "/quorvia-fuzz-XXXXXX";
    if (mkdtemp(home.data()) == nullptr) {
        std::perror("mkdtemp");
        std::abort();
    }
    // The fuzzer ends the process with exit(). A crash leaves the folder as the failing input left it.
    std::atexit(removeHome);
    for (const char* variable : {"HOME", "APPDATA", "TMPDIR", "XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
        qputenv(variable, home);
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("TZ", "Asia/Shanghai");
    qunsetenv("QUORVIA_LOCAL_SETTINGS");

    static int argc = 1;
    static QByteArray program = name;
    static char* argv[] = {program.data(), nullptr};
    // It lives as long as the process, as the fuzzer ends it with exit().
    new QCoreApplication(argc, argv);
    setErrorHook([](const std::exception_ptr& failure) {
        std::fprintf(stderr, "Unhandled failure: %s\n", qPrintable(errorText(failure)));
        std::abort();
    });
}

void settle() {
    constexpr int kQuietTurns = 3;
    for (int quiet = 0; quiet < kQuietTurns; ++quiet) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Worker jobs post no event when they end, so this turns without waiting.
        while (hasReadyTasks() || hasPendingWork()) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            quiet = 0;
        }
    }
}

} // namespace quorvia::fuzzing
