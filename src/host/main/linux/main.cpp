/*
 * Sets up crash recording and the allocator limits first, then runs the program with the arguments
 * that follow argv[0].
 */
#include "base/text.h"
#include "host/host_program.h"
#include "host/os/crash_handler.h"
#include "host/os/memory_policy.h"

int main(int argc, char** argv) {
    using namespace quorvia;
    host::os::installCrashHandler();
    host::os::limitRetainedMemory();

    QStringList arguments;
    for (int index = 1; index < argc; ++index) {
        // An argument that does not decode becomes an empty string, so the others keep their
        // positions.
        arguments.append(decodeStrictUtf8(argv[index]).value_or(QString()));
    }
    return host::runHostProgram(arguments);
}
