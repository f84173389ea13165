#include "features/friends/ui/directory/friend_list_page.h"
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

Samples scrolledFrames(int contacts) {
    const PrivateFolders folders;
    FakeClock clock;
    TestServer server;
    auto& chat = server.family<standin::Chat>();
    const standin::Id me = chat.addUser("林晓");
    chat.addFriends(me, contacts);
    ChatDevice app(server, clock, me);
    app.start();
    await(app->ensureHomeDirectoryLoaded());

    UiDriver ui;
    auto* list = ui.show(new FriendListPage(*app.controller, {}))->findChild<ui::PaintedList*>();
    // The sweep stays below the header, whose widgets would be in view for much of a short list.
    list->scrollToRow(app->contacts().first().uid, ui::Align::Start);
    return timeScrolling(*list);
}

void scrollContacts(benchmark::State& state) {
    for (auto _ : state) {
        const Samples few = scrolledFrames(50);
        const Samples many = scrolledFrames(10'000);
        reportAtMost("10,000 contacts, scrolled frame, 99th percentile", many.percentile(99), 8, "ms");
        reportAtMost("10,000 contacts, scrolled frame, median against 50", many.median() / few.median(), 1.3, "times");
    }
}
BENCHMARK(scrollContacts)->Iterations(1);

} // namespace
} // namespace quorvia::bench
