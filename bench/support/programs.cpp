/*
 * Runs the benchmarks' helper programs as child processes and measures them from outside.
 * StandInProgram starts the server, waits for its settings file, and derives from it a settings
 * file for each client. firstPaint starts a program with the paint probe preloaded, waits for the
 * probe's timestamp, lets the program rest, reads its memory and stops it. Failures are thrown as
 * runtime errors, and each child is tied to the benchmark before it starts.
 */
#include "support/programs.h"

#include "base/text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QThread>

#include <sys/prctl.h>

#include <csignal>
#include <optional>
#include <stdexcept>

namespace quorvia::bench {
namespace {

using Clock = std::chrono::steady_clock;

// Bounds each wait separately: for the server's settings, for a line of its output, and for a
// first paint.
constexpr std::chrono::seconds kStartLimit{120};

} // namespace

double residentMiBOf(qint64 pid) {
    QFile status(u"/proc/%1/status"_s.arg(pid));
    if (!status.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("the program ended before its memory was read");
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            // Skips the six characters of "VmRSS:" and converts from kB: "51200 kB" gives 50.
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
        }
    }
    // A process that has exited but is not yet reaped still has a status file, without this line.
    throw std::runtime_error("no VmRSS in the process's status");
}

// Asks first and kills after five seconds. Does nothing for a process that is not running, so
// error paths can call it too.
void stop(QProcess& process) {
    if (process.state() == QProcess::NotRunning) {
        return;
    }
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

void tieToBenchmark(QProcess& process) {
    // The modifier runs in the child before the program is executed, so it must be set before
    // `start`. The kernel then kills the child when its parent dies, even if no destructor runs.
    process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

StandInProgram::StandInProgram(const QString& program, const QStringList& options) {
    tieToBenchmark(_process);
    _process.setStandardErrorFile(QProcess::nullDevice());
    // The settings path is the first argument, ahead of the options. Standard output stays
    // connected because outputLine reads it.
    _process.start(program, QStringList{settingsPath()} + options);
    const Clock::time_point started = Clock::now();
    // The size is 0 for a missing file too, so one test covers both cases. A new QFileInfo each
    // turn avoids a cached size.
    while (QFileInfo(settingsPath()).size() == 0) {
        if (_process.state() == QProcess::NotRunning || Clock::now() - started > kStartLimit) {
            throw std::runtime_error("the stand-in server did not start");
        }
        QThread::msleep(10);
    }
    // The file is written whole under another name and then renamed, so a size is a whole file.
    QFile file(settingsPath());
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("the stand-in's settings cannot be read");
    }
    _settings = QJsonDocument::fromJson(file.readAll()).object();
}

StandInProgram::~StandInProgram() {
    stop(_process);
}

// Copies the server's settings and replaces only the three folders, so clients share a server but
// keep their data under `folder`. The folder must exist and outlast the client.
QString StandInProgram::settingsFor(const QString& folder) const {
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

// Returns what follows the prefix in the first line that has it. Lines read are kept, so a later
// call with another prefix still finds one printed earlier.
QString StandInProgram::outputLine(const QString& prefix) {
    const Clock::time_point started = Clock::now();
    for (;;) {
        // Takes whole lines only; a partial one stays buffered until the rest arrives.
        while (_process.canReadLine()) {
            _lines.append(QString::fromUtf8(_process.readLine()).trimmed());
        }
        for (const QString& line : _lines) {
            if (line.startsWith(prefix)) {
                return line.mid(prefix.size());
            }
        }
        if (_process.state() == QProcess::NotRunning || Clock::now() - started > kStartLimit) {
            throw std::runtime_error("the stand-in server printed no line of " + prefix.toStdString());
        }
        // Wakes early when output arrives, and also lets QProcess notice that the server has
        // ended.
        _process.waitForReadyRead(100);
    }
}

QString StandInProgram::settingsPath() const {
    return _folder.filePath(u"standin.json"_s);
}

FirstPaint firstPaint(const QString& program, const QString& paintProbe, const QByteArray& widgetClass,
                      QProcessEnvironment environment, std::chrono::milliseconds resting) {
    const QTemporaryDir folder;
    const QString paintedFile = QDir(folder.path()).filePath(u"painted"_s);
    // `environment` is a copy, so these settings do not reach the caller's.
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    environment.insert(u"LD_PRELOAD"_s, paintProbe);
    environment.insert(u"QUORVIA_PROBE_WIDGET"_s, QString::fromLatin1(widgetClass));
    environment.insert(u"QUORVIA_PROBE_FILE"_s, paintedFile);

    QProcess process;
    tieToBenchmark(process);
    process.setProcessEnvironment(environment);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // Taken before `start`, so the figure includes launching the process.
    const Clock::time_point started = Clock::now();
    process.start(program, {});
    if (!process.waitForStarted()) {
        throw std::runtime_error("could not start " + program.toStdString());
    }
    // The probe writes the steady clock's time of the paint, in nanoseconds, as one line.
    QFile painted(paintedFile);
    std::optional<qint64> paintedAt;
    while (!paintedAt) {
        if (process.state() == QProcess::NotRunning || Clock::now() - started > kStartLimit) {
            stop(process);
            throw std::runtime_error(program.toStdString() + " painted no " + widgetClass.toStdString());
        }
        QThread::msleep(5);
        if (painted.open(QIODevice::ReadOnly)) {
            // The closing newline shows that the number is complete. Without it the file is closed
            // and read again from its beginning on the next turn.
            if (const QByteArray line = painted.readAll(); line.endsWith('\n')) {
                paintedAt = line.trimmed().toLongLong();
            }
            painted.close();
        }
    }
    QThread::msleep(static_cast<unsigned long>(resting.count()));
    const FirstPaint first{
        .paintedMs = double(*paintedAt - started.time_since_epoch().count()) / 1e6,
        .residentMiB = residentMiBOf(process.processId()),
    };
    stop(process);
    return first;
}

// A full firstPaint run in the benchmark's own environment, of which only the memory is kept.
double restingMiB(const QString& program, const QString& paintProbe, const QByteArray& widgetClass,
                  std::chrono::milliseconds resting) {
    return firstPaint(program, paintProbe, widgetClass, QProcessEnvironment::systemEnvironment(), resting).residentMiB;
}

} // namespace quorvia::bench
