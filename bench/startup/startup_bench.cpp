#include "base/text.h"
#include "support/figures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <chrono>
#include <optional>
#include <stdexcept>

namespace quorvia::bench {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

constexpr int kRounds = 7;
constexpr milliseconds kPaintLimit{30'000};
/// How long a program rests on its first page before its memory is read.
constexpr milliseconds kSettling{1500};

/// A program's first page: how long it took to be painted, and the memory it then rests at.
struct Start {
    double paintedMs = 0;
    double residentMiB = 0;
};

double residentMiBOf(qint64 pid) {
    QFile status(u"/proc/%1/status"_s.arg(pid));
    if (!status.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("the program ended before its memory was read");
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
        }
    }
    throw std::runtime_error("no VmRSS in the process's status");
}

void stop(QProcess& process) {
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

/// Starts a program under the offscreen platform and waits for the first paint of a widget of the class.
Start measureStart(const QString& program, const QByteArray& widgetClass, QProcessEnvironment environment,
                   const QString& folder) {
    const QString paintedFile = QDir(folder).filePath(u"painted"_s);
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    environment.insert(u"LD_PRELOAD"_s, QString::fromUtf8(QUORVIA_PAINT_PROBE));
    environment.insert(u"QUORVIA_PROBE_WIDGET"_s, QString::fromLatin1(widgetClass));
    environment.insert(u"QUORVIA_PROBE_FILE"_s, paintedFile);

    QProcess process;
    process.setProcessEnvironment(environment);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    const Clock::time_point started = Clock::now();
    process.start(program, {});
    if (!process.waitForStarted()) {
        throw std::runtime_error("could not start " + program.toStdString());
    }

    QFile painted(paintedFile);
    std::optional<qint64> paintedAt;
    while (!paintedAt) {
        if (process.state() == QProcess::NotRunning || Clock::now() - started > kPaintLimit) {
            stop(process);
            throw std::runtime_error(program.toStdString() + " painted no " + widgetClass.toStdString());
        }
        QThread::msleep(5);
        if (painted.open(QIODevice::ReadOnly)) {
            if (const QByteArray line = painted.readAll(); line.endsWith('\n')) {
                paintedAt = line.trimmed().toLongLong();
            }
            painted.close();
        }
    }
    QThread::msleep(static_cast<unsigned long>(kSettling.count()));
    Start start{
        .paintedMs = double(*paintedAt - started.time_since_epoch().count()) / 1e6,
        .residentMiB = residentMiBOf(process.processId()),
    };
    stop(process);
    return start;
}

/// The stand-in for the client to start against, with the settings file that it writes.
class StandIn {
public:
    StandIn() {
        _process.setStandardOutputFile(QProcess::nullDevice());
        _process.setStandardErrorFile(QProcess::nullDevice());
        _process.start(QString::fromUtf8(QUORVIA_STANDIN_PROGRAM), {settingsPath()});
        const Clock::time_point started = Clock::now();
        while (QFileInfo(settingsPath()).size() == 0) {
            if (_process.state() == QProcess::NotRunning || Clock::now() - started > kPaintLimit) {
                throw std::runtime_error("the stand-in server did not start");
            }
            QThread::msleep(10);
        }
        QFile file(settingsPath());
        if (!file.open(QIODevice::ReadOnly)) {
            throw std::runtime_error("the stand-in's settings cannot be read");
        }
        _settings = QJsonDocument::fromJson(file.readAll()).object();
    }
    StandIn(const StandIn&) = delete;
    StandIn& operator=(const StandIn&) = delete;
    ~StandIn() { stop(_process); }

    /// Settings that give a client a data folder of its own, as on its first start.
    [[nodiscard]] QString settingsFor(const QString& folder) const {
        QJsonObject settings = _settings;
        const QDir root(folder);
        settings["supportFolder"] = root.filePath(u"support"_s);
        settings["temporaryFolder"] = root.filePath(u"temporary"_s);
        settings["documentsFolder"] = root.filePath(u"documents"_s);
        const QString path = root.filePath(u"settings.json"_s);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(settings).toJson()) < 0) {
            throw std::runtime_error("the client's settings cannot be written");
        }
        return path;
    }

private:
    [[nodiscard]] QString settingsPath() const { return _folder.filePath(u"standin.json"_s); }

    QTemporaryDir _folder;
    QProcess _process;
    QJsonObject _settings;
};

Start startClient(const StandIn& standIn) {
    const QTemporaryDir folder;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QUORVIA_LOCAL_SETTINGS"_s, standIn.settingsFor(folder.path()));
    return measureStart(QString::fromUtf8(QUORVIA_CLIENT_PROGRAM), "quorvia::LoginPage", environment, folder.path());
}

Start startBaseline() {
    const QTemporaryDir folder;
    return measureStart(QString::fromUtf8(QUORVIA_BASELINE_PROGRAM), "QLabel", QProcessEnvironment::systemEnvironment(),
                        folder.path());
}

/// Medians over rounds that alternate the two programs, after one round that only warms the caches.
void startToSignIn(benchmark::State& state) {
    for (auto _ : state) {
        const StandIn standIn;
        Samples clientTime;
        Samples baselineTime;
        Samples clientMemory;
        Samples baselineMemory;
        for (int round = 0; round <= kRounds; ++round) {
            const bool clientFirst = round % 2 == 0;
            const Start first = clientFirst ? startClient(standIn) : startBaseline();
            const Start second = clientFirst ? startBaseline() : startClient(standIn);
            if (round == 0) {
                continue;
            }
            const Start& client = clientFirst ? first : second;
            const Start& baseline = clientFirst ? second : first;
            clientTime.add(client.paintedMs);
            baselineTime.add(baseline.paintedMs);
            clientMemory.add(client.residentMiB);
            baselineMemory.add(baseline.residentMiB);
        }
        reportMeasured("window with one label, start to painted, median", baselineTime.median(), "ms");
        reportMeasured("client, start to painted sign-in page, median", clientTime.median(), "ms");
        reportAtMost("start to painted sign-in page, against the window with one label",
                     clientTime.median() / baselineTime.median(), 1.5, "times");
        reportMeasured("window with one label, resident memory, median", baselineMemory.median(), "MiB");
        reportMeasured("client at the sign-in page, resident memory, median", clientMemory.median(), "MiB");
        reportAtMost("resident memory at the sign-in page, against the window with one label",
                     clientMemory.median() / baselineMemory.median(), 1.75, "times");
    }
}
BENCHMARK(startToSignIn)->Iterations(1);

} // namespace
} // namespace quorvia::bench
