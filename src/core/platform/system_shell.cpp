#include "core/platform/system_shell.h"

#include "base/worker.h"
#include "core/os/system_open.h"

#include <QCoreApplication>
#include <QProcess>

namespace quorvia {

namespace {

class NativeShell final : public SystemShell {
public:
    Task<bool> open(QString target) override {
        return runOnWorker([target = target.toStdU16String()] { return os::openWithSystem(target); });
    }

    bool startOwnProgram() override { return QProcess::startDetached(QCoreApplication::applicationFilePath(), {}); }
};

SystemShell* replacement = nullptr;

} // namespace

SystemShell& SystemShell::current() {
    static NativeShell native;
    return replacement ? *replacement : native;
}

void SystemShell::replace(SystemShell* shell) {
    replacement = shell;
}

} // namespace quorvia
