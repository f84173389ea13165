/*
 * Catches fatal signals and appends a line about the crash to the record file. installCrashHandler
 * does beforehand what could allocate: it builds the file names and loads the unwinder. The
 * handler then fills the shared facts, has them formatted, writes the line and puts the earlier
 * signal actions back, so that the process meets its end through those.
 */
#include "host/os/crash_handler.h"

#include "host/os/crash_record.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>

namespace quorvia::host::os {

namespace {

constexpr std::array kFatalSignals{SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

// Indexed by signal number, not by position in kFatalSignals.
std::array<struct sigaction, NSIG> earlierActions;
// The handler's own stack, without which a stack overflow could not be recorded.
std::array<char, 128 * 1024> handlerStack;
// Not cleared again, so a thread that crashes later stays in the waiting loop.
std::atomic_flag crashing;
CrashFacts facts;

void moduleForAddress(void* address, CodeLocation& location) {
    location.address = reinterpret_cast<std::uintptr_t>(address);
    dl_find_object module{};
    // Unlike dladdr, this takes no lock.
    if (_dl_find_object(address, &module) != 0) {
        return;
    }
    location.moduleBase = reinterpret_cast<std::uintptr_t>(module.dlfo_map_start);
    const char* loadedAs = module.dlfo_link_map->l_name;
    // The main program has an empty name in the link map, so the name it was started by is used.
    const std::string_view path = *loadedAs != '\0' ? loadedAs : program_invocation_name;
    // /usr/lib/libc.so.6 gives libc.so.6. Without a slash, npos + 1 wraps to 0 and the whole name
    // is kept. The last byte stays zero to end the text.
    path.substr(path.rfind('/') + 1).copy(location.module.data(), location.module.size() - 1);
}

void* interruptedAddress(const ucontext_t& context) {
#ifdef __aarch64__
    return reinterpret_cast<void*>(context.uc_mcontext.pc);
#else
    return reinterpret_cast<void*>(context.uc_mcontext.gregs[REG_RIP]);
#endif
}

// The kernel gives a positive code to a fault it raises itself; a signal sent by a program, as
// abort() does, has zero or less.
bool isFault(const siginfo_t& signal) {
    return signal.si_code > 0;
}

void gatherFacts(const siginfo_t& signal, const ucontext_t& context) {
    facts.code = signal.si_signo;
    // A negative code wraps in the unsigned field: -6 is recorded as 0xfffffffa.
    facts.flags = signal.si_code;
    moduleForAddress(interruptedAddress(context), facts.location);
    if (isFault(signal)) {
        // Only a fault carries an address here, so for a sent signal the parameter list stays
        // empty.
        facts.parameters[facts.parameterCount++] = reinterpret_cast<std::uintptr_t>(signal.si_addr);
    }
    std::array<void*, CrashFacts::kMaxFrames> stack{};
    facts.frameCount = backtrace(stack.data(), stack.size());
    for (std::size_t index = 0; index < facts.frameCount; ++index) {
        moduleForAddress(stack[index], facts.frames[index]);
    }
    facts.occurredAt = std::chrono::system_clock::now();
}

void appendRecord(std::string_view line) {
    const int file =
        open(crashFiles().recordPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (file < 0) {
        return;
    }
    if (write(file, line.data(), line.size()) > 0) {
        fsync(file);
    }
    close(file);
}

void handleFatalSignal(int number, siginfo_t* signal, void* context) {
    // The first thread to crash tells the story and ends the process.
    while (crashing.test_and_set()) {
        pause();
    }
    gatherFacts(*signal, *static_cast<const ucontext_t*>(context));
    appendRecord(formatCrashRecord(facts, crashFiles()));

    // A fault repeats on return, and so reaches the system or a sanitizer as it first came.
    for (const int fatal : kFatalSignals) {
        sigaction(fatal, &earlierActions[fatal], nullptr);
    }
    // A sent signal would not repeat on return. Raised again while still blocked, it waits until
    // the handler returns and then meets the earlier action.
    if (!isFault(*signal)) {
        raise(number);
    }
}

} // namespace

void installCrashHandler() {
    prepareCrashFiles(getpid());

    // The first call loads the unwinder, which allocates.
    void* frame = nullptr;
    backtrace(&frame, 1);

    const stack_t stack{.ss_sp = handlerStack.data(), .ss_size = handlerStack.size()};
    sigaltstack(&stack, nullptr);

    struct sigaction action{};
    action.sa_sigaction = handleFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    // Other signals wait while the handler runs, so none of their handlers can interrupt the
    // record.
    sigfillset(&action.sa_mask);
    for (const int fatal : kFatalSignals) {
        sigaction(fatal, &action, &earlierActions[fatal]);
    }
}

} // namespace quorvia::host::os
