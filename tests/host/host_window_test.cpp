/*
 * Runs the host with a fake tray and a recording application, and follows how closing, reopening
 * and exiting move the window, the tray and the reported lifecycle states together. Tray requests
 * are emitted as signals, and the application's wishes go through call(). The final test turns to
 * the real SystemTray and checks which clicks and menu entries produce those same signals.
 */
#include "host/running_host.h"
#include "host/system_tray.h"

#include <QScreen>
#include <QWindow>

namespace quorvia::testing {
namespace {

using enum host_api::LifecycleState;
using ::testing::ElementsAre;

using HostWindowTest = RunningHost;

TEST_F(HostWindowTest, ClosesToTheTrayAndComesBackAsItWas) {
    start();
    EXPECT_EQ(window().frameGeometry(), QRect(10, 10, 1280, 720));
    EXPECT_EQ(application().widget.geometry(), window().rect());
    EXPECT_TRUE(valueOf<bool>(call("isWindowForeground")));

    // Maximized before closing, so that reopening can be seen to restore this state and not the
    // normal size.
    window().showMaximized();
    window().close();
    EXPECT_FALSE(window().isVisible());
    EXPECT_EQ(tray.toolTip, "Quorvia");
    EXPECT_FALSE(valueOf<bool>(call("isWindowForeground")));
    EXPECT_EQ(application().states.back(), hidden);

    // Another window takes the focus, so the tray request has to bring the host's window back to
    // the front as well as show it.
    QWidget otherWindow;
    otherWindow.show();
    waitUntil([&otherWindow] { return otherWindow.isActiveWindow(); });

    emit tray.openRequested();
    waitUntil([] { return application().states.back() == resumed; });
    EXPECT_TRUE(window().isMaximized());

    otherWindow.activateWindow();
    waitUntil([] { return application().states.back() == inactive; });
    EXPECT_FALSE(valueOf<bool>(call("isWindowForeground")));
}

TEST_F(HostWindowTest, KeepsTheRoomThatTheScreensNeedWhereTheScreenHasIt) {
    start();
    // The offscreen screen is 800 by 600, less than the window's least room with its frame around it.
    const QSize room = window().screen()->availableSize().shrunkBy(window().windowHandle()->frameMargins());
    // Makes sure that the screen is the tighter limit; otherwise the bound below would not be put
    // to the test.
    ASSERT_LT(room.width(), 900);
    window().resize(500, 400);
    settle();
    EXPECT_EQ(window().size(), QSize(900, 600).boundedTo(room));
    EXPECT_EQ(application().widget.size(), window().size());

    // A change of the screen's scale or resolution changes its room without moving the window to another screen.
    window().setMinimumSize(1, 1);
    emit window().screen()->availableGeometryChanged(window().screen()->availableGeometry());
    EXPECT_EQ(window().minimumSize(), QSize(900, 600).boundedTo(room));
}

TEST_F(HostWindowTest, StaysReachableWithoutATrayAndTakesOneThatAppears) {
    tray.available = false;
    start();
    window().showMaximized();
    window().close();
    // Without an icon a hidden window could not be reached again, so closing minimizes it. The
    // application is told "hidden" all the same.
    EXPECT_TRUE(window().isVisible() && window().isMinimized());
    EXPECT_EQ(application().states.back(), hidden);

    // Nothing can be shown yet, but the count is kept: the icon that appears later starts with 3
    // unread.
    call("setUnread", {{"unread", 3}});
    call("showNotification");
    EXPECT_FALSE(valueOf<bool>(call("setupTray")));
    EXPECT_FALSE(tray.toolTip);
    EXPECT_TRUE(tray.balloons.empty());

    call("showWindow");
    // Whether the window is active depends on the desktop, so that flag is masked out.
    EXPECT_EQ(window().windowState() & ~Qt::WindowActive, Qt::WindowMaximized);

    tray.available = true;
    EXPECT_TRUE(valueOf<bool>(call("setupTray")));
    EXPECT_EQ(tray.toolTip, "Quorvia（3条未读）");
}

TEST_F(HostWindowTest, ShowsTheUnreadCountInTheToolTip) {
    start();
    // Negative numbers and text show no count. The 64-bit 5,000,000,000 is shown as 999999, while
    // the plain integer 1,000,000 appears in full.
    const std::pair<host_api::Value, QString> cases[] = {
        {12, "Quorvia（12条未读）"},
        {-3, "Quorvia"},
        {1'000'000, "Quorvia（1000000条未读）"},
        {QString("7"), "Quorvia"},
        {std::int64_t{5'000'000'000}, "Quorvia（999999条未读）"},
        {std::int64_t{-3}, "Quorvia"},
    };
    for (const auto& [unread, toolTip] : cases) {
        valueOf(call("setUnread", {{"unread", unread}}));
        EXPECT_EQ(tray.toolTip, toolTip);
    }
}

TEST_F(HostWindowTest, BalloonsHaveDefaultsAndAreCutBetweenCharacters) {
    start();
    // A title of the wrong type and a missing body both fall back to the defaults.
    call("showNotification", {{"title", 5}});
    // The emoji takes two UTF-16 units and brings the title to 64. Cutting inside it would leave
    // half a character, so it is dropped whole and 62 units remain. The body is cut from 300 to
    // 255.
    call("showNotification", {{"title", QString(62, 't') + "😀"}, {"body", QString(300, 'b')}});
    EXPECT_THAT(tray.balloons, ElementsAre(FakeTray::Balloon{"Quorvia", "收到一条新消息"},
                                           FakeTray::Balloon{QString(62, 't'), QString(255, 'b')}));
}

TEST_F(HostWindowTest, ExitFromTheTrayWaitsForPendingWrites) {
    start();
    int finished = 0;
    QObject::connect(&*host, &host::Host::finished, [&finished] { ++finished; });

    emit tray.exitRequested();
    // A second request during the exit must not start another one: a single detached state and a
    // single finished signal are expected at the end.
    emit tray.exitRequested();
    settle();
    EXPECT_EQ(application().states.back(), detached);
    EXPECT_EQ(finished, 0);

    // What the application still asks for brings neither the icon nor the window back.
    call("setUnread", {{"unread", 1}});
    call("showWindow");
    EXPECT_FALSE(tray.toolTip);
    EXPECT_FALSE(window().isVisible());

    // Releases the writes that held up the exit; only now may finished be emitted.
    application().writesDone();
    settle();
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(std::ranges::count(application().states, detached), 1);

    // The callback fails the test if it ever runs, and that includes the destruction of the host
    // on the next line.
    application().messenger.send("any", {"late"}, [](const host_api::Reply&) { FAIL() << "answered after the end"; });
    host.reset();
    EXPECT_EQ(RecordingApplication::current, nullptr);
}

TEST(SystemTrayTest, ClicksAndMenuEntriesAskToOpenOrExit) {
    host::SystemTray tray;
    QStringList requests;
    QObject::connect(&tray, &host::Tray::openRequested, [&requests] { requests.append("open"); });
    QObject::connect(&tray, &host::Tray::exitRequested, [&requests] { requests.append("exit"); });

    auto* icon = tray.findChild<QSystemTrayIcon*>();
    // The context click belongs to the menu and asks for nothing, so three clicks give two
    // requests.
    for (const auto click : {QSystemTrayIcon::Trigger, QSystemTrayIcon::Context, QSystemTrayIcon::DoubleClick}) {
        emit icon->activated(click);
    }
    // The exchange also empties the list for the menu's turn.
    EXPECT_THAT(std::exchange(requests, {}), ElementsAre("open", "open"));

    // Each entry's text is noted before it is triggered, which ties a request to its entry. The
    // empty text in between is an entry that requests nothing.
    for (QAction* entry : icon->contextMenu()->actions()) {
        requests.append(entry->text());
        entry->trigger();
    }
    EXPECT_THAT(requests, ElementsAre("打开Quorvia", "open", "", "退出程序", "exit"));
}

} // namespace
} // namespace quorvia::testing
