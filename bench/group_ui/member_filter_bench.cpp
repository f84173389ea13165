#include "features/chat/ui/group/group_settings_model.h"
#include "features/chat/ui/group/group_settings_page.h"
#include "shared/components/kit/kit.h"
#include "support/chat_session/chat_device.h"
#include "support/figures.h"
#include "support/ui/standin_scene.h"
#include "support/ui/ui_driver.h"
#include "support/waiting.h"

#include <QCoreApplication>

namespace quorvia::bench {
namespace {

using namespace quorvia::testing;

/// Each key of searches that narrow and widen the list, timed from the key until the list has painted.
Samples filteredKeys(int members) {
    StandinScene scene;
    standin::chat::Group& group = scene.chat.addGroup(scene.me, {}, "全体员工");
    scene.chat.addMembers(group, members);
    ChatDevice app(scene.server, scene.clock, scene.me);
    app.start();

    UiDriver ui;
    auto* page =
        new GroupSettingsPage(*app.controller, app.chatWith(standin::toGroup(group.id)), GroupSettingsView::members);
    ui.push(page);
    // Filtering a half-loaded list would be less work and give figures that are too good.
    waitUntil([&] { return !page->model().loading() && page->model().members().size() >= members; },
              std::chrono::minutes(5));
    auto* list = page->findChild<ui::PaintedList*>();
    ui.click("搜索群成员");

    Samples keys;
    for (int round = 0; round < 20; ++round) {
        for (const QString& key : {u"成"_s, u"员"_s, u"1"_s, u"2"_s}) {
            keys.time([&] {
                ui.type(key);
                QCoreApplication::sendPostedEvents();
                // repaint() paints at once, inside the sample. The posted events go first, so that
                // what the key set off is done before the paint.
                list->repaint();
            });
        }
        // Four deletions undo the four keys above, so each round starts from the same search; 20
        // rounds of 8 keys give 160 samples.
        for (int i = 0; i < 4; ++i) {
            keys.time([&] {
                ui.press(Qt::Key_Backspace);
                QCoreApplication::sendPostedEvents();
                list->repaint();
            });
        }
    }
    return keys;
}

void filterMembers(benchmark::State& state) {
    for (auto _ : state) {
        const Samples keys = filteredKeys(10'000);
        reportAtMost("10,000 members, key to painted list, 99th percentile", keys.percentile(99), 16, "ms");
        reportAtMost("10,000 members, key to painted list, median", keys.median(), 16, "ms");
    }
}
BENCHMARK(filterMembers)->Iterations(1);

} // namespace
} // namespace quorvia::bench
