/*
 * Checks what user input leaves behind in the operation log. The interaction tests send mouse and
 * key events to a window, let the tracker turn them into log events and compare the action names,
 * read from the local recorder or, for typed keys, from what the test server received. A separate
 * test makes one paint slow and expects the frame monitor to report it once disposed. Long presses
 * run on a fake clock, so they need no real waiting.
 */
#include "core/diagnostics/kiv_operation_log.h"
#include "shared/components/diagnostics/kiv_interaction_tracker.h"
#include "shared/components/diagnostics/kiv_ui_performance_monitor.h"
#include "shared/components/kit/kit.h"
#include "standin/services/bootstrap.h"
#include "support/fake_clock.h"
#include "support/services/recorded_log.h"
#include "support/standin/test_server.h"
#include "support/ui/ui_driver.h"
#include "support/waiting.h"

#include <QTest>

#include <gmock/gmock.h>

#include <thread>

namespace quorvia::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;

// The page offers a labelled button, a text field, an empty area and a painted list row. ui is
// declared last and so destroyed first, while the counter its button handler writes to still
// exists.
class InteractionTracking : public ::testing::Test {
protected:
    InteractionTracking() {
        const auto chat = [](ui::RowLayout& row) {
            row.tile({.title = "并购项目组"});
            row.setGestures({.onTap = [] {}});
        };
        auto* page = new ui::Page;
        page->setBody(ui::column({
            ui::filledButton(u"删除"_s, [this] { ++presses; }),
            ui::textField({.hint = u"密码"_s}),
            ui::sized({.height = 200}, new QWidget),
            ui::paintedList({.rows = [chat] { return ui::ListRows{{"chat", chat}}; }}),
        }));
        ui.show(page);
        new KivInteractionTracker(&ui.navigator());
        // This page name becomes part of the semantic actions, as in "ui.group_settings.tap.删除".
        KivOperationLog::setPage("group_settings");
    }

    /// The actions recorded since the last call.
    QStringList newActions() {
        QStringList actions;
        for (const Json& event : log.events().mid(_seen)) {
            actions.append(event["action"].textOr());
        }
        // Each event adds one entry, even one without an action, so the list size is also the
        // number of events consumed.
        _seen += actions.size();
        return actions;
    }

    QWindow* window() const { return ui.window().windowHandle(); }

    FakeClock clock;
    TestServer server;
    RecordedLog log;
    int presses = 0;
    UiDriver ui;

private:
    // Starts at one because an event is already in the log before a test makes its first gesture.
    qsizetype _seen = 1;
};

TEST_F(InteractionTracking, EachClickIsRecordedOnceAndStillArrives) {
    const QString tap = "ui.group_settings.tap.删除";
    ui.click("删除");
    EXPECT_THAT(newActions(), ElementsAre("pointer_down", "pointer_up", tap));
    // The handler must still run: the tracker watches the click without consuming it.
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(log.events(tap).at(0)["details"]["labelClass"], "safe_action");

    // Qt reports the second press of a double click as its own event type, yet both clicks must
    // give the full three events.
    ui.doubleClick("删除");
    EXPECT_THAT(newActions(), ElementsAre("pointer_down", "pointer_up", tap, "pointer_down", "pointer_up", tap));

    ui.click("并购项目组");
    const Json row = log.events("pointer_up").last();
    EXPECT_EQ(row["targetType"], "ListItem");
    // The button's fixed caption is logged as it stands, while a row title is content and must be
    // marked as redacted.
    EXPECT_EQ(row["details"]["labelClass"], "dynamic_redacted");
}

TEST_F(InteractionTracking, TellsLongPressesDragsAndCancelsApart) {
    const QPoint blank(251, 189);
    QTest::mousePress(window(), Qt::LeftButton, {}, blank);
    // Holding for 550 ms makes this a long press although the pointer then drifts 18 pixels; at 19
    // pixels, below, the same gesture counts as a move and gets no semantic action.
    clock.advance(550ms);
    QTest::mouseRelease(window(), Qt::LeftButton, {}, blank + QPoint(0, 18));
    EXPECT_THAT(newActions(),
                ElementsAre("pointer_down", "pointer_up", "ui.group_settings.long_press.unlabeled_260_200"));
    EXPECT_EQ(log.events("pointer_down").last()["targetId"], "unlabeled");

    QTest::mousePress(window(), Qt::LeftButton, {}, blank);
    QTest::mouseRelease(window(), Qt::LeftButton, {}, blank + QPoint(0, 19));
    EXPECT_THAT(newActions(), ElementsAre("pointer_down", "pointer_move_end"));

    QTest::mousePress(window(), Qt::LeftButton, {}, blank);
    QEvent deactivation(QEvent::WindowDeactivate);
    // Losing the window ends the gesture, so the release that follows must add nothing after
    // pointer_cancel.
    QCoreApplication::sendEvent(&ui.window(), &deactivation);
    QTest::mouseRelease(window(), Qt::LeftButton, {}, blank);
    EXPECT_THAT(newActions(), ElementsAre("pointer_down", "pointer_cancel"));
}

TEST_F(InteractionTracking, NoTypedCharacterCanBeRecoveredFromTheUploadedLog) {
    ui.click("密码");
    const Json emptyField = log.events("pointer_down").last();
    QTest::keyClicks(ui.window().focusWidget(), "aaZ !");
    QTest::keyClick(window(), Qt::Key_7, Qt::KeypadModifier);
    QTest::sendKeyEvent(QTest::Click, window(), Qt::Key_Dead_Acute, QString(), {});
    // The last argument marks this Tab as an auto-repeat, which must leave no key_down at all.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Tab, {}, "\t", true);
    QCoreApplication::sendEvent(ui.window().focusWidget(), &repeat);
    QTest::keyClick(window(), Qt::Key_F2);
    ui.click("密码");
    // The keys are read from the server below, so the upload has to be complete first.
    await(KivOperationLog::flushNow({.waitForNetwork = true}));

    QStringList keys;
    for (const QJsonObject& event : server.family<standin::Bootstrap>().logEvents()) {
        if (const QJsonObject details = event["details"].toObject(); event["action"].toString() == "key_down") {
            keys.append(QString("%1 %2 %3")
                            .arg(event["targetId"].toString(), details["label"].toString())
                            .arg(details["keyId"].toInt()));
        }
    }
    // Seven identical entries stand for the five characters of "aaZ !", the keypad 7 and the dead
    // key. F2 types no character and keeps its identity: 1000031 in hexadecimal is 16777265 in
    // decimal.
    EXPECT_EQ(keys, QStringList(7, "printable printable 0") << "1000031 F2 16777265");
    EXPECT_EQ(log.events("pointer_down").last()["targetId"], emptyField["targetId"]) << "a field's text names nothing";
}

TEST(UiPerformanceMonitor, RecordsAPeriodWithASlowFrame) {
    TestServer server;
    RecordedLog log;
    UiDriver ui;
    Duration paintTime = 0ms;
    // The exchange resets paintTime as the paint begins, so one request slows one paint and
    // paintSlowly() can tell that it has happened.
    QWidget* slow = ui.show(ui::painted(
        {10, 10}, [&](QPainter&, const QRect&) { std::this_thread::sleep_for(std::exchange(paintTime, 0ms)); }));
    KivUiPerformanceMonitor monitor;
    const auto paintSlowly = [&] {
        paintTime = 150ms;
        slow->update();
        waitUntil([&] { return paintTime == 0ms; });
    };

    // This slow frame comes before start() and must not be counted in the period that follows.
    paintSlowly();
    monitor.start();
    monitor.dispose();
    EXPECT_THAT(log.events("ui_frame_jank_window"), IsEmpty());

    monitor.start();
    paintSlowly();
    monitor.dispose();
    const QList<Json> periods = log.events("ui_frame_jank_window");
    ASSERT_THAT(periods, SizeIs(1));
    EXPECT_EQ(periods[0]["details"]["framesOver100Ms"], 1);
    // A sleep lasts at least as long as asked, so 150 is a lower bound and the exact value may be
    // higher.
    EXPECT_GE(periods[0]["details"]["maxRasterMs"].asInteger(), 150);
}

} // namespace
} // namespace quorvia::testing
