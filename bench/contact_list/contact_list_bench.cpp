#include "features/friends/ui/directory/friend_list_page.h"
#include "support/chat_session/chat_device.h"
#include "support/figures.h"
#include "support/ui/scrolling.h"
#include "support/ui/standin_scene.h"
#include "support/ui/ui_driver.h"
#include "support/waiting.h"

namespace quorvia::bench {
namespace {

using namespace quorvia::testing;

Samples scrolledFrames(int contacts) {
    StandinScene scene;
    scene.chat.addFriends(scene.me, contacts);
    ChatDevice app(scene.server, scene.clock, scene.me);
    app.start();
    await(app->ensureHomeDirectoryLoaded());

    UiDriver ui;
    auto* list = ui.show(new FriendListPage(*app.controller, {}))->findChild<ui::PaintedList*>();
    // The sweep stays below the header, whose widgets would be in view for much of a short list.
    list->scrollToRow(app->contacts().first().uid, ui::Align::Start);
    return timeScrolling(*list);
}

void scrollContacts(benchmark::State& state) {
    reportFramesAtScale(state, scrolledFrames, {.what = "10,000 contacts, scrolled frame", .few = 50, .many = 10'000});
}
BENCHMARK(scrollContacts)->Iterations(1);

} // namespace
} // namespace quorvia::bench
