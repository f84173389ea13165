#pragma once

#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>

/// Programs that a benchmark starts and measures from outside, each in a process of its own.
namespace quorvia::bench {

/// The resident memory of a running process. Throws when it has ended.
[[nodiscard]] double residentMiBOf(qint64 pid);

/// Asks the process to end, and ends it when it does not.
void stop(QProcess& process);

/// Makes the program that the process starts end with the benchmark, even when the benchmark itself ends early.
void tieToBenchmark(QProcess& process);

/// The stand-in server as a program, for a client in another process to use.
class StandInProgram {
public:
    /// Starts it and waits until it has written the client's settings, seeding what the options ask for.
    explicit StandInProgram(const QString& program, const QStringList& options = {});
    StandInProgram(const StandInProgram&) = delete;
    StandInProgram& operator=(const StandInProgram&) = delete;
    ~StandInProgram();

    /// Writes settings that give a client a data folder of its own there, and answers their path.
    [[nodiscard]] QString settingsFor(const QString& folder) const;
    /// The first line of its output that begins with `prefix`, without it. Waits for it.
    [[nodiscard]] QString outputLine(const QString& prefix);

private:
    [[nodiscard]] QString settingsPath() const;

    QTemporaryDir _folder;
    QProcess _process;
    QJsonObject _settings;
    QStringList _lines;
};

/// A program's first page: how long after its start it was painted, and the memory it then rests at.
struct FirstPaint {
    double paintedMs = 0;
    double residentMiB = 0;
};

/// Starts a program under the offscreen platform with the paint probe in its environment, waits for it to paint a
/// widget of the class, lets it rest and reads its resident memory then.
[[nodiscard]] FirstPaint firstPaint(const QString& program, const QString& paintProbe, const QByteArray& widgetClass,
                                    QProcessEnvironment environment, std::chrono::milliseconds resting);

/// The resident memory of a program at rest on its first page, started in the benchmark's own environment.
[[nodiscard]] double restingMiB(const QString& program, const QString& paintProbe, const QByteArray& widgetClass,
                                std::chrono::milliseconds resting);

} // namespace quorvia::bench
