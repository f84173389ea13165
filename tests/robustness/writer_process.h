#pragma once

#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace quorvia::testing {

/// The writing program, started on a folder; it reports every completed write.
class WriterProcess {
public:
    WriterProcess(const QString& folder, const QStringList& arguments);
    ~WriterProcess();

    /// Waits until it has completed at least one write of each kind, and typed a text if it types, or has ended.
    void waitForWrites();
    /// Kills it at once, as a crash or a power cut of the process would, and takes in what it reported before.
    void kill();
    /// Waits until it ends by itself, and answers its exit code.
    int finish();

    /// The highest write of each kind ("preferences", "messages", "log", and "texts" shown as sending) that
    /// completed; writes of a kind run one after another, so every lower one completed too.
    [[nodiscard]] int lastCompleted(const QString& kind) const { return _completed.value(kind, -1); }
    [[nodiscard]] const QStringList& failures() const { return _failures; }
    /// Lines that are neither a completion nor a failure, such as an unhandled error.
    [[nodiscard]] const QStringList& otherLines() const { return _other; }
    [[nodiscard]] bool ended() const { return _ended; }

private:
    void _read();

    QProcess _process;
    bool _types = false;
    QByteArray _partial;
    QMap<QString, int> _completed;
    QStringList _failures;
    QStringList _other;
    bool _ended = false;
};

} // namespace quorvia::testing
