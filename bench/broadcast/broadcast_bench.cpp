#include "features/chat/ui/broadcast/mass_send_page.h"
#include "support/chat_session/chat_device.h"
#include "support/figures.h"
#include "support/ui/standin_scene.h"
#include "support/ui/ui_driver.h"
#include "support/waiting.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>

namespace quorvia::bench {
namespace {

using namespace quorvia::testing;

/// Types into the target filter and deletes again, timing each key until the list is painted.
Samples filteredFrames(int targets) {
    StandinScene scene;
    const QList<standin::Id> friends = scene.chat.addFriends(scene.me, targets - targets / 10);
    for (int group = 0; group < targets / 10; ++group) {
        scene.chat.addGroup(scene.me, {friends[group % friends.size()]},
                            QString("项目组%1").arg(group, 4, 10, QChar(u'0')));
    }
    ChatDevice app(scene.server, scene.clock, scene.me);
    app.start();
    await(app->ensureHomeDirectoryLoaded());

    UiDriver ui;
    ui.show(new MassSendPage(*app.controller, {}));
    ui.waitFor("按好友分组选择");
    auto* search = qobject_cast<QLineEdit*>(ui.widget("搜索好友或群聊"));
    if (search == nullptr) {
        search = ui.widget("搜索好友或群聊")->findChild<QLineEdit*>();
    }
    search->setFocus();

    // Each query keeps a different share of the targets: all, a tenth, one in a hundred, none, and back.
    const QList<Qt::Key> keys{Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_Backspace, Qt::Key_Backspace, Qt::Key_Backspace};
    Samples frames;
    for (int round = 0; round < 40; ++round) {
        for (const Qt::Key key : keys) {
            frames.time([&] {
                QTest::keyClick(search, key);
                // The sync that the key asks for, then the paint that the sync asks for.
                QCoreApplication::sendPostedEvents();
                QCoreApplication::sendPostedEvents();
            });
        }
    }
    return frames;
}

void filterTargets(benchmark::State& state) {
    for (auto _ : state) {
        const Samples few = filteredFrames(100);
        const Samples many = filteredFrames(10'000);
        reportAtMost("10,000 broadcast targets, key to painted list, 99th percentile", many.percentile(99), 16, "ms");
        reportAtMost("10,000 broadcast targets, key to painted list, median", many.median(), 16, "ms");
        reportAtMost("10,000 broadcast targets, median against 100", many.median() / few.median(), 20, "times");
    }
}
BENCHMARK(filterTargets)->Iterations(1);

} // namespace
} // namespace quorvia::bench
