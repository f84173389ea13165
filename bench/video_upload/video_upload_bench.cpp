/*
 * Measures what uploading a 1 GiB video costs the client in peak memory and in stalls of its event
 * loop. The server runs on a second thread of the same process, and the users are set up through
 * it before the first request. A small upload warms up the client, then a 1 ms timer records the
 * gaps between turns of the loop while the large one runs.
 */
#include "features/chat/data/chat_repository.h"
#include "standin/chat/chat.h"
#include "support/core/test_client.h"
#include "support/environment.h"
#include "support/figures.h"
#include "support/standin/test_server.h"
#include "support/waiting.h"

#include <QFile>
#include <QSemaphore>
#include <QThread>
#include <QTimer>

#include <stdexcept>

namespace quorvia::bench {
namespace {

using namespace quorvia::testing;

QString videoOfSize(qint64 bytes) {
    // The length comes from resize alone, so making the file inside the measured span does not
    // pass its gigabyte through this process's memory.
    QFile file(testPath(QString::number(bytes) + ".mp4"));
    if (!file.open(QIODevice::WriteOnly) || !file.resize(bytes)) {
        throw std::runtime_error("Cannot make the file to upload");
    }
    return file.fileName();
}

/// A stand-in with an event loop of its own, so that its hashing does not count as the client's. Its memory does.
/// The caller's thread may use it while no request is running.
class ServerThread final : private QThread {
public:
    ServerThread() {
        start();
        // The server is built in run, so that it belongs to the new thread. Without this wait,
        // server() could dereference the pointer before run has set it.
        _ready.acquire();
    }
    ~ServerThread() override {
        quit();
        wait();
    }

    [[nodiscard]] TestServer& server() const { return *_server; }

private:
    void run() override {
        TestServer server;
        _server = &server;
        _ready.release();
        exec();
    }

    QSemaphore _ready;
    TestServer* _server = nullptr;
};

void sendLargeVideo(benchmark::State& state) {
    const PrivateFolders folders;
    const ServerThread thread;
    TestServer& server = thread.server();
    server.stopRecording();
    auto& chat = server.family<standin::Chat>();
    const standin::Id me = chat.addUser("林晓");
    const standin::Id peer = chat.addFriend(me, "陈远");
    const TestClient client(server, server.world().account(me));
    const auto repository = std::make_shared<ChatRepository>(SessionApi{client.api}, nullptr, "bench");
    const auto send = [&](qint64 bytes) {
        const KivChat conversation = KivChat::fromJson(Json::parse(chat.conversationJson(me, standin::toUser(peer))));
        const Task<> upload = repository->uploads().uploadVideo({conversation, videoOfSize(bytes)});
        waitUntil([&upload] { return upload.isDone(); }, 10min);
        upload.result();
    };
    // The first request starts threads and loads plug-ins.
    send(1024);

    Samples turns;
    auto lastTurn = std::chrono::steady_clock::now();
    QTimer pulse;
    pulse.setTimerType(Qt::PreciseTimer);
    pulse.callOnTimeout([&] {
        const auto now = std::chrono::steady_clock::now();
        // The exchange hands back the previous turn while storing this one. If a handler holds the
        // loop for 20 ms, the next gap is at least 20 ms and exceeds the limit of 16.
        turns.add(now - std::exchange(lastTurn, now));
    });
    pulse.start(1ms);

    // Clears the peak that the warm-up left, so that the rise counts from the baseline read next.
    resetPeakMemory();
    const double before = residentMiB();
    for (auto _ : state) {
        send(qint64{1} << 30);
    }
    reportAtMost("video of 1 GiB, rise of peak memory", peakResidentMiB() - before, 16, "MiB");
    reportAtMost("video of 1 GiB, longest hold of the event loop", turns.longest(), 16, "ms");
}
BENCHMARK(sendLargeVideo)->Iterations(1);

} // namespace
} // namespace quorvia::bench
