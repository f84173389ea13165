/*
 * Times scrolled frames of the conversation list at 50 and at 5,000 conversations. Each call of
 * scrolledFrames builds its own scene, device and page, so the two sizes share no state.
 */
#include "features/sessions/ui/session_list_page.h"
#include "support/chat_session/chat_device.h"
#include "support/figures.h"
#include "support/ui/scrolling.h"
#include "support/ui/standin_scene.h"
#include "support/ui/ui_driver.h"
#include "support/waiting.h"

namespace quorvia::bench {
namespace {

using namespace quorvia::testing;

Samples scrolledFrames(int conversations) {
    StandinScene scene;
    scene.chat.addConversations(scene.me, conversations);
    ChatDevice app(scene.server, scene.clock, scene.me);
    app.start();
    // Asks for more on each check, and ends only when nothing is left to load and no load is still
    // running; otherwise the list would be measured part full.
    waitUntil([&app] {
        app->loadMoreConversations();
        return !app->canLoadMoreConversations() && !app->loadingMoreConversations();
    });

    UiDriver ui(QSize(380, 720));
    auto* list = ui.show(new SessionListPage(*app.controller))->findChild<ui::PaintedList*>();
    return timeScrolling(*list);
}

void scrollConversations(benchmark::State& state) {
    reportFramesAtScale(state, scrolledFrames,
                        {.what = "5,000 conversations, scrolled frame", .few = 50, .many = 5000});
}
BENCHMARK(scrollConversations)->Iterations(1);

} // namespace
} // namespace quorvia::bench
