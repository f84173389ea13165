/*
 * Measures how fast the chat controller takes in message packets with no server attached. Scene
 * fills a controller through handlePacket and leaves conversation 1 open. One benchmark then times
 * single packets for that open conversation, at a small and a large size; the other floods
 * conversations that are not open and times whole turns of the event loop.
 */
#include "features/chat/data/controller/chat_controller.h"
#include "support/controller/serverless_controller.h"
#include "support/figures.h"
#include "support/waiting.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace quorvia::bench {
namespace {

using testing::kDeadline;
using testing::settle;
using testing::waitUntil;

/// A controller with a real store and no server, filled through its own packets.
class Scene {
public:
    Scene(int conversations, int messages) {
        for (int link = 1; link <= conversations; ++link) {
            controller.handlePacket(messageFor(link));
        }
        waitUntil([&] { return controller.chats().size() == conversations; });
        controller.openChat(*std::ranges::find(controller.chats(), QString("1"), &KivChat::chatlinkid));
        // The top-up loop below counts messages() and runs no events itself, so the opened
        // conversation must have loaded first.
        waitUntil([&] { return !controller.messages().isEmpty(); });
        while (controller.messages().size() < messages) {
            controller.handlePacket(messageFor(1));
        }
        settle();
    }

    ImPacket messageFor(int link) {
        // The counter rises before use, so ids start at 1 and no two packets of a scene share one.
        // Senders are numbered from 101, so none is the signed-in account 7.
        return arrivalOf({.link = link,
                          .mid = ++_lastMid,
                          .senderUid = link + 100,
                          .senderNick = QString("同事 %1").arg(link),
                          .contentType = 1,
                          .content = "下午三点在小会议室过一下方案"});
    }

    ChatController controller{serverlessControllerSetup(AuthSession{.userId = "7"})};

private:
    qint64 _lastMid = 0;
};

Samples applyLiveMessages(int conversations, int messages) {
    Scene scene(conversations, messages);
    Samples samples;
    for (int count = 0; count < 300; ++count) {
        const ImPacket packet = scene.messageFor(1);
        samples.time([&] { scene.controller.handlePacket(packet); });
        settle();
    }
    return samples;
}

void liveMessage(benchmark::State& state) {
    for (auto _ : state) {
        const Samples small = applyLiveMessages(50, 20);
        const Samples large = applyLiveMessages(5000, 2000);
        reportAtMost("one live message, median", large.median(), 1, "ms");
        reportAtMost("one live message, 99th percentile", large.percentile(99), 1, "ms");
        reportAtMost("one live message, large over small median", large.median() / small.median(), 3, "x");
    }
}
BENCHMARK(liveMessage)->Iterations(1);

void burst(benchmark::State& state) {
    constexpr int kMessages = 10'000;
    constexpr int kConversations = 500;
    constexpr int kPacketsPerTurn = 20;
    for (auto _ : state) {
        Scene scene(5000, 2000);
        const qint64 expected = scene.controller.totalUnread() + kMessages;
        const QDeadlineTimer deadline(kDeadline);
        Samples turns;
        // Once all 10,000 are sent, turns carry no packets and go on until the unread total
        // catches up or the deadline passes. Messages still uncounted then show in the second
        // figure.
        for (int sent = 0; scene.controller.totalUnread() < expected && !deadline.hasExpired();) {
            turns.time([&] {
                for (const int end = std::min(sent + kPacketsPerTurn, kMessages); sent < end; ++sent) {
                    // Conversation 1 is open, so the burst goes to links 2 to 501, 20 messages
                    // each, and the expected total counts them all as unread.
                    scene.controller.handlePacket(scene.messageFor(2 + sent % kConversations));
                }
                QCoreApplication::processEvents();
            });
        }
        settle();
        reportAtMost("burst, longest turn of the event loop", turns.longest(), 16, "ms");
        reportAtMost("burst, miscounted messages",
                     static_cast<double>(std::abs(scene.controller.totalUnread() - expected)), 0, "");
    }
}
BENCHMARK(burst)->Iterations(1);

} // namespace

} // namespace quorvia::bench
