#include "features/sessions/ui/session_list_page.h"
#include "support/chat_session/chat_device.h"
#include "support/environment.h"
#include "support/figures.h"
#include "support/standin/test_server.h"
#include "support/ui/scrolling.h"
#include "support/ui/ui_driver.h"
#include "support/waiting.h"

namespace quorvia::bench {
namespace {

using namespace quorvia::testing;

Samples scrolledFrames(int conversations) {
    const PrivateFolders folders;
    FakeClock clock;
    TestServer server;
    auto& chat = server.family<standin::Chat>();
    const standin::Id me = chat.addUser("林晓");
    chat.addConversations(me, conversations);
    ChatDevice app(server, clock, me);
    app.start();
    waitUntil([&app] {
        app->loadMoreConversations();
        return !app->canLoadMoreConversations() && !app->loadingMoreConversations();
    });

    UiDriver ui(QSize(380, 720));
    auto* list = ui.show(new SessionListPage(*app.controller))->findChild<ui::PaintedList*>();
    return timeScrolling(*list);
}

void scrollConversations(benchmark::State& state) {
    for (auto _ : state) {
        const Samples few = scrolledFrames(50);
        const Samples many = scrolledFrames(5000);
        reportAtMost("5,000 conversations, scrolled frame, 99th percentile", many.percentile(99), 8, "ms");
        reportAtMost("5,000 conversations, scrolled frame, median against 50", many.median() / few.median(), 1.3,
                     "times");
    }
}
BENCHMARK(scrollConversations)->Iterations(1);

} // namespace
} // namespace quorvia::bench
