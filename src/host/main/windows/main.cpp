#include "host/host_program.h"
#include "host/os/crash_handler.h"
#include "host/os/memory_policy.h"
#include "host/os/windows/process_start.h"

#include <windows.h>

// Qt makes this thread a single-threaded COM apartment for as long as its event loop lives.
int WINAPI wWinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, wchar_t* /*commandLine*/, int /*showCommand*/) {
    using namespace quorvia::host;
    os::installCrashHandler();
    os::limitRetainedMemory();
    os::attachConsole();

    QStringList arguments;
    for (const std::string& argument : os::getCommandLineArguments()) {
        arguments.append(QString::fromStdString(argument));
    }
    return runHostProgram(arguments);
}
