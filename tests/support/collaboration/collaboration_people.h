#pragma once

#include "core/storage/common_preferences.h"
#include "features/collaboration/ui/common/module_guide.h"
#include "shared/components/kit/layout/scroller.h"
#include "standin/chat/chat.h"
#include "support/fake_clock.h"
#include "support/standin/test_server.h"
#include "support/ui/ui_driver.h"
#include "support/waiting.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quorvia::testing {

/// The stand-in's path of a collaboration endpoint.
inline QString collaborationPath(const QString& endpoint) {
    return "/collaboration/" + endpoint + ".tio_x";
}

/// Marks a centre's guide seen on this computer, so that its sheet does not cover the centre when it opens.
inline void markCollaborationGuideSeen(CollaborationModule module) {
    await(openCommonPreferences()->writeString(collaborationGuideKey(module), "true"));
}

/// Whether a reload that a pull from the top or F5 started on the page still runs.
inline bool isReloading(const QWidget* page) {
    return std::ranges::any_of(page->findChildren<ui::Scroller*>(), &ui::Scroller::isRefreshing);
}

/// Opens the menu of the page's card while a reload by F5 is held on the list's endpoint, lets the reload bring the
/// same records back, and answers whether the menu still offers `entry`.
inline bool menuOutlivesAnUnchangedReload(UiDriver& ui, TestServer& server, const QWidget* page,
                                          const QString& endpoint, const QString& entry) {
    standin::Script& slow = server.script(collaborationPath(endpoint)).hold();
    ui.press(Qt::Key_F5);
    waitUntil([&] { return slow.waiting() == 1 && isReloading(page); });
    ui.click("更多");
    if (!ui.sees(entry)) {
        return false;
    }
    slow.release();
    waitUntil([&] { return !isReloading(page); });
    ui.settle();
    return ui.has(entry);
}

/// Opens the centres' people picker from its tile, ticks the people by name in turn and confirms the choice.
inline void choosePeople(UiDriver& ui, const QString& tile, const QStringList& names) {
    ui.click(tile);
    for (const QString& name : names) {
        ui.click(name);
    }
    ui.click("确定");
}

/// The people of the collaboration centres' tests: a user of the stand-in's enterprise and two friends, on the fake
/// clock. A fixture adds the devices, after whatever they need.
class CollaborationPeople : public ::testing::Test {
protected:
    /// The requests that reached a collaboration endpoint, oldest first.
    [[nodiscard]] QList<standin::Request> requestsTo(const QString& endpoint) const {
        return server.requests(collaborationPath(endpoint));
    }

    FakeClock clock;
    TestServer server;
    standin::Chat& chat = server.family<standin::Chat>();
    const standin::Id me = chat.addUser("林晓");
    const standin::Id ann = chat.addFriend(me, "安然");
    const standin::Id bo = chat.addFriend(me, "博文");
};

} // namespace quorvia::testing
