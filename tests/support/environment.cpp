/*
 * Prepares the process once, then isolates each test that runs in it. The environment variables
 * are fixed first; the test run then adds a listener that gives each test fresh folders and an
 * error hook that turns unhandled failures into test failures. The running test's folder is kept
 * in one process-wide variable, from which test paths are built.
 */
#include "support/environment.h"

#include "base/task.h"
#include "core/config/build_settings.h"
#include "support/waiting.h"

#include <QDir>

#include <gmock/gmock.h>

#include <optional>

// Fontconfig keeps its caches behind offsets that the leak checker cannot follow.
extern "C" [[gnu::visibility("default")]] const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n";
}

extern "C" [[gnu::visibility("default")]] const char* __ubsan_default_options() {
    return "print_stacktrace=1";
}

namespace quorvia::testing {
namespace {

QString currentRoot;

class Isolation final : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        _settings = BuildSettings::current();
        _folders.emplace();
        setErrorHook([](const std::exception_ptr& failure) {
            ADD_FAILURE() << "Unhandled failure: " << errorText(failure).toStdString();
        });
    }

    // Tasks are released and settled while the hook and the folders still stand, so a late failure
    // counts against this test and late work still finds its files.
    void OnTestEnd(const ::testing::TestInfo&) override {
        releaseAllTasks();
        settle();
        setErrorHook(nullptr);
        _folders.reset();
        // `PrivateFolders` leaves its paths in the settings, so the copy taken at the start goes
        // back here.
        BuildSettings::setCurrent(_settings);
    }

    BuildSettings _settings;
    std::optional<PrivateFolders> _folders;
};

} // namespace

QString testPath(const QString& name) {
    return QDir(currentRoot).filePath(name);
}

// The hook captures `this`, so nested ones must end in reverse order, each putting back the hook
// it found.
ExpectedErrors::ExpectedErrors()
    : _previous(setErrorHook([this](const std::exception_ptr& failure) { _texts.append(errorText(failure)); })) {}

ExpectedErrors::~ExpectedErrors() {
    setErrorHook(std::move(_previous));
}

PrivateFolders::PrivateFolders() {
    // `testPath` builds on this root, so it is set before the paths below.
    currentRoot = _root.path();
    BuildSettings settings = BuildSettings::current();
    settings.supportFolder = testPath("support");
    settings.temporaryFolder = testPath("temporary");
    settings.documentsFolder = testPath("documents");
    QDir().mkpath(settings.supportFolder);
    QDir().mkpath(settings.temporaryFolder);
    BuildSettings::setCurrent(std::move(settings));
}

void prepareProcess() {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("TZ", "Asia/Shanghai");
    qputenv("LC_ALL", "C.UTF-8");
    qunsetenv("QUORVIA_LOCAL_SETTINGS");
    // Without a runtime folder Qt makes one in the temporary folder, and leaves it there.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        // Static, so that the folder lasts until the process exits and is removed then.
        static const QTemporaryDir runtime(QDir::tempPath() + "/quorvia-runtime-XXXXXX");
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    }
    // Pictures at a higher density run the whole program at it, as a high-density screen would.
    if (const QByteArray scale = qgetenv("QUORVIA_SCREENS_SCALE"); !scale.isEmpty()) {
        qputenv("QT_SCALE_FACTOR", scale);
    }
}

int runTests(int argc, char** argv) {
    ::testing::InitGoogleMock(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new Isolation);
    return RUN_ALL_TESTS();
}

} // namespace quorvia::testing
