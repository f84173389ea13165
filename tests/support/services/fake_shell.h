#pragma once

#include "core/platform/system_shell.h"

#include <QStringList>

namespace quorvia::testing {

/// Takes the system shell's place while it lives, and notes what it is asked to start.
class FakeShell final : public SystemShell {
public:
    FakeShell() { replace(this); }
    FakeShell(const FakeShell&) = delete;
    FakeShell& operator=(const FakeShell&) = delete;
    ~FakeShell() override { replace(nullptr); }

    Task<bool> open(QString target) override {
        opened.append(target);
        return Task<bool>::ready(!refuses && !(refusesFiles && !target.startsWith(u"http")));
    }

    bool startOwnProgram() override {
        ++ownProgramStarts;
        return !refuses;
    }

    bool refuses = false;
    /// A browser takes every address, but no program takes a local file.
    bool refusesFiles = false;
    QStringList opened;
    int ownProgramStarts = 0;
};

} // namespace quorvia::testing
