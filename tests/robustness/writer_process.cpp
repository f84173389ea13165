/*
 * Starts the robustness_writer program as a child process and turns the lines it prints into what
 * a test can ask for: the last completed write of each kind, the failures, and whether it ended by
 * itself. Output is read when the process signals it, while a test waits. `kill` and `finish` read
 * once more after the process has gone, to take in lines that were still in the pipe.
 */
#include "writer_process.h"

#include "support/waiting.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <csignal>

namespace quorvia::testing {

WriterProcess::WriterProcess(const QString& folder, const QStringList& arguments)
    : _types(!arguments.filter("--chat=").isEmpty()) {
    _process.setProgram(QCoreApplication::applicationDirPath() + "/robustness_writer");
    // The folder goes first, because the writer takes its first argument as the folder and the
    // rest as options.
    _process.setArguments(QStringList{folder} + arguments);
    _process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The system's name resolver keeps a buffer that the leak checker reports at exit; the writer's own leaks would
    // show in the tests of the stores it drives.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LSAN_OPTIONS", "detect_leaks=0");
    _process.setProcessEnvironment(environment);
    QObject::connect(&_process, &QProcess::readyReadStandardOutput, [this] { _read(); });
    _process.start();
    if (!_process.waitForStarted()) {
        throw std::runtime_error("The writer did not start: " + _process.errorString().toStdString());
    }
}

WriterProcess::~WriterProcess() {
    if (_process.state() != QProcess::NotRunning) {
        _process.kill();
        _process.waitForFinished();
    }
}

void WriterProcess::waitForWrites() {
    waitUntil([this] {
        // A writer that has ended or died ends the wait too, as it will report nothing more.
        return _ended || _process.state() == QProcess::NotRunning ||
               (lastCompleted("preferences") >= 0 && lastCompleted("messages") >= 0 && lastCompleted("log") >= 0 &&
                (!_types || lastCompleted("texts") >= 0));
    });
}

void WriterProcess::kill() {
    ::kill(static_cast<pid_t>(_process.processId()), SIGKILL);
    _process.waitForFinished();
    _read();
}

int WriterProcess::finish() {
    waitUntil([this] { return _process.state() == QProcess::NotRunning; }, 120s);
    _read();
    // A writer that died by a signal has no exit code of its own, so it answers -1, which no test
    // takes for success.
    return _process.exitStatus() == QProcess::NormalExit ? _process.exitCode() : -1;
}

void WriterProcess::_read() {
    _partial += _process.readAllStandardOutput();
    // A line that the kill cut short was never reported, so it stays unread.
    for (qsizetype end = _partial.indexOf('\n'); end >= 0; end = _partial.indexOf('\n')) {
        const QString line = QString::fromUtf8(_partial.first(end));
        // What follows the last newline stays in `_partial`, where the next chunk completes it.
        _partial.remove(0, end + 1);
        const QStringList words = line.split(' ');
        if (line == "end") {
            _ended = true;
        } else if (words.size() == 2 && !words[1].isEmpty() && words[1].toInt() >= 0) {
            // "messages 4" stores 4 under "messages". The writer counts up from 0, so the latest
            // number is also the highest.
            _completed[words[0]] = words[1].toInt();
        } else if (words.first() == "failed") {
            _failures.append(line);
        } else {
            _other.append(line);
        }
    }
}

} // namespace quorvia::testing
