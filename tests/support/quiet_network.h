#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

namespace quorvia::testing {

/// Tells when the network has gone quiet: what the clients and the server sent each other has arrived and been
/// handled. A test that moves its clock only then repeats itself, as no answer can arrive early in one run and late in
/// another:
///
///     QuietNetwork network;
///     clock.setSettling([&] { network.wait(); });
class QuietNetwork final : public QObject {
public:
    /// Counts the requests that the server keeps back on purpose, which no wait would see answered.
    using KeptBack = std::function<qsizetype()>;

    explicit QuietNetwork(KeptBack keptBack = {});
    ~QuietNetwork() override;
    QuietNetwork(const QuietNetwork&) = delete;
    QuietNetwork& operator=(const QuietNetwork&) = delete;

    /// Runs the event loop until no request is under way and nothing has come from a socket or from Qt's network
    /// thread for a few turns.
    void wait();

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    [[nodiscard]] qsizetype _unanswered();

    KeptBack _keptBack;
    quint64 _arrivals = 0;
    /// What was made by a network access manager since the last look: its replies, among others.
    QList<QPointer<QObject>> _made;
};

} // namespace quorvia::testing
