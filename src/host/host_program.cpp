#include "host/host_program.h"

#include "base/error_hook.h"
#include "base/text.h"
#include "core/config/build_settings.h"
#include "host/host.h"
#include "host/os/crash_handler.h"
#include "host/os/profile_slot.h"
#include "host/program_icon.h"
#include "host/system_tray.h"

#include <QApplication>
#include <QDir>
#include <QLibrary>
#include <QScopeGuard>

#include <array>
#include <atomic>
#include <cstdlib>

namespace quorvia::host {

namespace {

/// Lets no exception into Qt, and turns the system's request to quit into an orderly exit.
class HostEventLoop final : public QApplication {
public:
    using QApplication::QApplication;

    void setHost(Host* host) { _host = host; }

    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (...) {
            if (Host* host = _host) {
                host->reportError(std::current_exception());
            } else {
                reportError(std::current_exception());
            }
            return true;
        }
    }

protected:
    bool event(QEvent* event) override {
        if (Host* host = _host; host && event->type() == QEvent::Quit) {
            host->requestExit();
            return true;
        }
        return QApplication::event(event);
    }

private:
    // Qt's own threads deliver their events through notify() too.
    std::atomic<Host*> _host = nullptr;
};

// An absolute path, so that nothing is searched. The library stays loaded, as Qt keeps pointers into it.
host_api::Entry loadApplicationLibrary() {
    QLibrary library(QCoreApplication::applicationDirPath() + u"/data/app.so"_s);
    library.setLoadHints(QLibrary::PreventUnloadHint);
    const auto entry = reinterpret_cast<host_api::Entry>(library.resolve(host_api::kEntryName));
    if (!entry) {
        throw Error(library.errorString());
    }
    return entry;
}

void recordCrashesIn(const QString& folder) {
    QDir().mkpath(folder);
    os::setCrashFolder(QDir::toNativeSeparators(folder).toStdU16String());
}

int runProfile(int profile, const QStringList& arguments) {
    // Qt is not shown the arguments: it would act on some of them.
    int count = 1;
    char name[] = "quorvia";
    std::array<char*, 2> words{name, nullptr};
    HostEventLoop loop(count, words.data());
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(readProgramIcon(u":/host/quorvia.ico"_s));

    const host_api::Entry entry = loadApplicationLibrary();
    SystemTray tray;
    Host host(profile, tray);
    loop.setHost(&host);
    const auto forgetHost = qScopeGuard([&loop] { loop.setHost(nullptr); });

    // Not quit(), which the window cancels by ignoring its close event.
    QObject::connect(&host, &Host::finished, &loop, [] { QCoreApplication::exit(EXIT_SUCCESS); });
    return host.start(entry, arguments) ? QApplication::exec() : EXIT_FAILURE;
}

} // namespace

int runHostProgram(const QStringList& arguments) {
    try {
        recordCrashesIn(BuildSettings::current().temporaryFolder);
        const os::ProfileSlot slot;
        os::setCrashProfile(slot.number());
        return runProfile(slot.number(), arguments);
    } catch (const std::exception& failure) {
        qWarning("Quorvia cannot start: %s", failure.what());
        return EXIT_FAILURE;
    }
}

} // namespace quorvia::host
