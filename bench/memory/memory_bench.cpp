// The client's resident memory when it is in full use, against the least that a Qt Widgets program takes, and its
// growth over a long day of opening and closing pages. Each program runs in a process of its own: the stand-in server,
// the window with one label, and the client (see client/main.cpp for what is counted in it).
#include "base/text.h"
#include "support/figures.h"
#include "support/programs.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <map>
#include <stdexcept>

namespace quorvia::bench {
namespace {

using std::chrono::milliseconds;

constexpr int kRounds = 3;
/// As long as the client rests before its memory is read.
constexpr milliseconds kResting{3000};
constexpr int kConversations = 5000;
constexpr int kMessages = 2000;
/// The memory client's own limit is per step; the whole of a run takes minutes.
constexpr int kClientLimitMs = 30 * 60 * 1000;

struct Account {
    QString name;
    QString password;
};

/// "Busy account 周明轩: account user7, password pw1234": the account that the stand-in seeded for this.
Account busyAccount(StandInProgram& standIn) {
    const QString line = standIn.outputLine(u"Busy account "_s);
    const qsizetype account = line.indexOf(u": account "_s);
    const qsizetype password = line.indexOf(u", password "_s);
    if (account < 0 || password < account) {
        throw std::runtime_error("the stand-in named no busy account");
    }
    const qsizetype nameStart = account + 10;
    return {.name = line.mid(nameStart, password - nameStart), .password = line.mid(password + 11)};
}

/// What the client printed at one point.
struct Point {
    double residentMiB = 0;
    double heapMiB = 0;
    double widgets = 0;
};
using Points = std::map<QString, Point>;

/// Runs the memory client in one of its modes, with a data folder that lasts as long as `folder`.
Points runClient(StandInProgram& standIn, const Account& account, const QString& mode, const QTemporaryDir& folder) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    environment.insert(u"QUORVIA_LOCAL_SETTINGS"_s, standIn.settingsFor(folder.path()));
    environment.insert(u"QUORVIA_MEMORY_ACCOUNT"_s, account.name);
    environment.insert(u"QUORVIA_MEMORY_PASSWORD"_s, account.password);

    // Its warnings go to a file, to be shown only when it fails.
    const QString errors = QDir(folder.path()).filePath(u"client-errors.txt"_s);
    QProcess client;
    tieToBenchmark(client);
    client.setProcessEnvironment(environment);
    client.setStandardErrorFile(errors);
    client.start(QString::fromUtf8(QUORVIA_MEMORY_CLIENT_PROGRAM), {mode});
    if (!client.waitForFinished(kClientLimitMs) || client.exitStatus() != QProcess::NormalExit ||
        client.exitCode() != 0) {
        stop(client);
        QFile file(errors);
        const QByteArray said = file.open(QIODevice::ReadOnly) ? file.readAll().right(4000) : QByteArray();
        throw std::runtime_error("the memory client failed in " + mode.toStdString() + ":\n" + said.toStdString());
    }
    Points points;
    bool held = false;
    const QByteArray output = client.readAllStandardOutput();
    for (const QByteArray& line : output.split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        // "conversations 5000 messages 2000": what the list and the open chat held when the memory was read.
        if (words.size() == 4 && words[0] == "conversations") {
            held = words[1].toInt() >= kConversations && words[3].toInt() >= kMessages;
        }
        if (words.size() == 5 && words[0] == "resident") {
            points[QString::fromUtf8(words[1])] = {
                .residentMiB = words[2].toDouble(), .heapMiB = words[3].toDouble(), .widgets = words[4].toDouble()};
        }
    }
    if (mode == u"signed-in"_s && !held) {
        throw std::runtime_error("the memory client held fewer conversations or messages than the stand-in has:\n" +
                                 output.toStdString());
    }
    return points;
}

const Point& point(const Points& points, const QString& name) {
    const auto found = points.find(name);
    if (found == points.end()) {
        throw std::runtime_error("the memory client printed no " + name.toStdString());
    }
    return found->second;
}

double baselineMiB() {
    return restingMiB(QString::fromUtf8(QUORVIA_BASELINE_PROGRAM), QString::fromUtf8(QUORVIA_PAINT_PROBE), "QLabel",
                      kResting);
}

/// Medians over rounds that alternate the two programs. The client keeps its data folder from round to round, as it
/// would from day to day: the first round signs in on a new device and is not counted.
void signedInMemory(benchmark::State& state) {
    for (auto _ : state) {
        StandInProgram standIn(QString::fromUtf8(QUORVIA_STANDIN_PROGRAM),
                               {u"--busy-account=%1,%2"_s.arg(kConversations).arg(kMessages)});
        const Account account = busyAccount(standIn);
        const QTemporaryDir folder;
        Samples client;
        Samples baseline;
        const auto clientMiB = [&] {
            return point(runClient(standIn, account, u"signed-in"_s, folder), u"signed-in"_s).residentMiB;
        };
        for (int round = 0; round <= kRounds; ++round) {
            const bool clientFirst = round % 2 == 0;
            const double first = clientFirst ? clientMiB() : baselineMiB();
            const double second = clientFirst ? baselineMiB() : clientMiB();
            if (round == 0) {
                continue;
            }
            client.add(clientFirst ? first : second);
            baseline.add(clientFirst ? second : first);
        }
        reportMeasured("window with one label, resident memory, median", baseline.median(), "MiB");
        reportMeasured("client, 5,000 conversations, 2,000-message chat open, median", client.median(), "MiB");
        reportAtMost("memory signed in, times the window with one label", client.median() / baseline.median(), 3.5,
                     "times");
    }
}
BENCHMARK(signedInMemory)->Iterations(1);

/// Opens and closes a thousand conversations and pages in one client. The allocator keeps what is freed for reuse, as
/// it would in a client that runs all day; nothing here asks it to give memory back.
void pagesMemory(benchmark::State& state) {
    for (auto _ : state) {
        StandInProgram standIn(QString::fromUtf8(QUORVIA_STANDIN_PROGRAM),
                               {u"--busy-account=%1,%2"_s.arg(kConversations).arg(kMessages)});
        const Account account = busyAccount(standIn);
        const QTemporaryDir folder;
        const Points points = runClient(standIn, account, u"pages"_s, folder);
        const Point& early = point(points, u"after-100"_s);
        const Point& late = point(points, u"after-1000"_s);
        reportMeasured("after 100 pages, resident memory", early.residentMiB, "MiB");
        reportMeasured("after 1,000 pages, resident memory", late.residentMiB, "MiB");
        reportMeasured("after 100 pages, heap in use", early.heapMiB, "MiB");
        reportMeasured("after 1,000 pages, heap in use", late.heapMiB, "MiB");
        reportMeasured("after 100 pages, alive", early.widgets, "widgets");
        reportMeasured("after 1,000 pages, alive", late.widgets, "widgets");
        reportAtMost("1,000 pages opened and closed, growth after the first 100",
                     (late.residentMiB / early.residentMiB - 1) * 100, 10, "%");
    }
}
BENCHMARK(pagesMemory)->Iterations(1);

} // namespace
} // namespace quorvia::bench
