/*
 * Checks a painted list through the UI driver: how few rows it lays out, which scroll position it
 * keeps as rows, header or window change, and how it answers pointer, keys, paging and refresh.
 * The fixture's `open` shows a list that reads its rows from the test's own `keys` and `notes`. A
 * test changes these and calls `sync` to have the list follow. Layout and handlers write into
 * `laidOut` and `log`, which the tests then compare.
 */
#include "shared/kit/kit_test.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace quorvia::testing {
namespace {

using namespace ui;
using ::testing::ElementsAre;

class List : public KitTest {
protected:
    // Counts from 0, so a count of 3 with prefix 行 gives 行0, 行1 and 行2. The digit at the end is
    // needed by the row height in `open`.
    static QStringList numbered(const QString& prefix, int count) {
        QStringList result;
        for (int index = 0; index < count; ++index) {
            result.append(prefix + QString::number(index));
        }
        return result;
    }

    /// Rows of uneven heights, none of which is the estimate. A title puts the list under it on a page of its own.
    void open(QStringList initial, ListOptions options = {}, const QString& title = {}) {
        keys = std::move(initial);
        const auto layOut = [this](RowLayout& row, const QString& key) {
            laidOut.append(key);
            const QRect room = row.tile({.title = key, .subtitle = notes.value(key), .trailingWidth = 140});
            // The height comes from the key's last digit, 60 for 行0 up to 123 for 行9, so a row
            // keeps its height wherever it moves. Keys must not be empty and should end in a
            // digit.
            row.setHeight(60 + key.back().digitValue() * 7);
            row.button(room, "同意", note("agree " + key));
            // This button has no action; a click on it must not fall through to the row's tap
            // either.
            row.button(room, "停用", {}, Tone::Accent, Qt::AlignLeft);
            row.setGestures({.onTap = note("tap " + key), .onMenu = note("menu " + key)});
        };
        // Replaces any `rows` the caller may have set. The stamp is what tells the list that a row
        // has changed, so whatever else the layout comes to read per row has to go into it too.
        options.rows = [this, layOut] {
            return rowsOf(keys, std::identity(), layOut,
                          [this](const QString& key) { return Stamp(notes.value(key)); });
        };
        list = paintedList(std::move(options));
        // With a title, the page has a place outside the list to which a test can move the
        // pointer.
        ui.show(title.isEmpty() ? static_cast<QWidget*>(list) : page(title, list));
    }

    QStringList keys;
    // Keys in the order they were laid out, repeats included; a test clears it to count anew.
    QStringList laidOut;
    QHash<QString, QString> notes;
    // Null until `open` has run.
    PaintedList* list = nullptr;
};

TEST_F(List, WorkFollowsTheVisibleAndTheChangedRows) {
    // Rows are at least 60 high in a window of 600, so about ten fit; 30 leaves a margin but is
    // far from 10,000.
    open(numbered("行", 10'000));
    EXPECT_LT(laidOut.size(), 30);
    laidOut.clear();
    // Both notes change their rows' stamps, but 行5000 is out of view and must cost no layout.
    notes = {{"行2", "新消息"}, {"行5000", "看不见"}};
    sync();
    EXPECT_THAT(laidOut, ElementsAre("行2"));
    EXPECT_TRUE(ui.has("新消息"));

    // `laidOut` still counts from the last clear, so 行2 and both long jumps together stay below
    // 40: the rows jumped over are not laid out. A `QRect`'s bottom is its last pixel, hence
    // `height() - 1`.
    list->scrollToEnd();
    EXPECT_EQ(list->rowRect("行9999").bottom(), list->height() - 1);
    EXPECT_TRUE(list->scrollToRow("行5000", Align::Start));
    EXPECT_EQ(list->rowRect("行5000").top(), 0);
    EXPECT_LT(laidOut.size(), 40);
}

TEST_F(List, WhatIsInViewStaysInPlace) {
    open(numbered("行", 200));
    list->scrollToRow("行100", Align::Start);
    const int top = list->rowRect("行104").top();
    // A negative turn scrolls up, so the row moves down, here by 96.
    ui.wheel("行104", -1);
    const int scrolled = list->rowRect("行104").top();
    EXPECT_EQ(scrolled, top + 96);

    keys = numbered("新", 5) + keys;
    // The topmost visible row is itself moved away to the start, so the list cannot hold its place
    // by that row and has to use another one still in view.
    keys.move(keys.indexOf(list->visibleKeys().front()), 0);
    sync();
    EXPECT_EQ(list->rowRect("行104").top(), scrolled);

    // At the very top the rule is different: a new first row comes into view instead of being held
    // above it.
    list->scrollTo(0);
    keys.prepend("最新0");
    sync();
    EXPECT_EQ(list->rowRect("最新0").top(), 0);
    keys.clear();
    sync();
    EXPECT_THAT(ui.texts(), ElementsAre());
}

TEST_F(List, AHeaderThatGrowsAtTheTopMovesNoRowUnderThePointer) {
    bool grown = false;
    open(numbered("行", 60), {.header = column({label("页首"), shownWhile([&grown] { return grown; }, label("公告"))})},
         "列表");
    // How far the row moves when the header grows with the pointer there.
    const auto shiftWithPointerOn = [&](const Target& spot) {
        // The previous call left the header grown, so it is shrunk and the list scrolled back
        // before the pointer is placed and the row measured.
        grown = false;
        sync();
        list->scrollTo(0);
        ui.hover(spot);
        const int before = list->rowRect("行3").top();
        grown = true;
        sync();
        return list->rowRect("行3").top() - before;
    };
    EXPECT_EQ(shiftWithPointerOn("行3"), 0);
    EXPECT_GT(shiftWithPointerOn("页首"), 0) << "the header's own pointer sees it grow in place";

    // Rows that come above while the pointer stays are held too, and all that came shows once the pointer has left.
    EXPECT_EQ(shiftWithPointerOn("行3"), 0);
    const int held = list->rowRect("行3").top();
    keys.prepend("新0");
    sync();
    EXPECT_EQ(list->rowRect("行3").top(), held);
    // The title lies outside the list, so this takes the pointer off it and ends the hold.
    ui.hover("列表");
    EXPECT_EQ(list->offset(), 0);
    EXPECT_TRUE(ui.sees("公告"));

    // A view the user has scrolled stays where they put it.
    EXPECT_EQ(shiftWithPointerOn("行3"), 0);
    ui.wheel("行3", 1);
    const int scrolled = list->offset();
    ui.hover("列表");
    EXPECT_EQ(list->offset(), scrolled);
}

TEST_F(List, AListShorterThanItsViewStillHoldsItsRowsUnderThePointer) {
    bool grown = false;
    open(numbered("行", 3), {.header = shownWhile([&grown] { return grown; }, padded(40, label("公告")))}, "列表");
    // The rows take 60 + 67 + 74 = 201 of 600, so there is nothing to scroll. Holding them while
    // the header grows takes extra room below, which must be gone again afterwards.
    ui.hover("行2");
    const QRect row = list->rowRect("行2");
    grown = true;
    sync();
    EXPECT_EQ(list->rowRect("行2"), row);
    ui.clickAt(list->mapTo(&ui.window(), row.center()));
    EXPECT_THAT(log, ElementsAre("tap 行2"));

    // The room made below for the hold goes with the pointer, and the header shows above the rows.
    ui.hover("列表");
    EXPECT_EQ(list->offset(), 0);
    EXPECT_EQ(list->maxOffset(), 0);
    EXPECT_TRUE(ui.sees("公告"));
    EXPECT_GT(list->rowRect("行2").top(), row.top());
}

TEST_F(List, AHistoryFollowsItsEndOnlyWhileItIsThere) {
    open(numbered("行", 50), {.followsEnd = true, .scroll = {.onNearStart = note("older")}});
    keys.append("新1");
    sync();
    // The end is followed through a new row and through a lower window; 399 is the last pixel of
    // 400.
    ui.resize({700, 400});
    EXPECT_EQ(list->rowRect("新1").bottom(), 399);

    // Only the user reaches for the start: the program's scroll, or a turn down, asks for nothing.
    list->scrollTo(0);
    ui.wheel("行0", 1);
    list->scrollTo(0);
    EXPECT_THAT(log, ElementsAre());
    // The list is at the start already, so the turn moves nothing and still asks for older rows.
    ui.wheel("行0", -1);
    EXPECT_THAT(log, ElementsAre("older"));
    list->setFocus();
    ui.press(Qt::Key_PageDown);
    ui.press(Qt::Key_Home);
    EXPECT_THAT(log, ElementsAre("older", "older"));
    // The view is at the start now, so neither the 20 rows before it nor the 3 at the end may move
    // it.
    keys = numbered("旧", 20) + keys + numbered("后", 3);
    sync();
    EXPECT_EQ(list->rowRect("行0").top(), 0);
}

TEST_F(List, RowsAndRegionsAnswerPointerAndKeyboard) {
    open(numbered("行", 60), {.header = padded(20, label("页首")), .footer = label("页尾")});
    ui.press(Qt::Key_Tab);
    // Down reaches 行1, Return taps it, Right goes on to its button and Space presses that. The
    // Return sent next is marked as auto-repeat and must add nothing to the log.
    for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Return, Qt::Key_Right, Qt::Key_Space}) {
        ui.press(key);
    }
    QKeyEvent heldDown(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, {}, true);
    QCoreApplication::sendEvent(list, &heldDown);
    ui.click(Target("同意").beside("行3"));
    ui.clickAt(ui.rectOf(Target("停用").beside("行3")).center());
    ui.rightClick(Target("同意").nth(2));
    ui.scrollTo("行58");
    ui.longPress("行58");
    EXPECT_THAT(log, ElementsAre("tap 行1", "agree 行1", "agree 行3", "menu 行2", "menu 行58"));
    list->scrollToEnd();
    EXPECT_EQ(ui.rectOf("页尾").bottom(), 599);
}

TEST_F(List, PagesNearItsEndAlsoWhenShorterThanItsView) {
    open(numbered("行", 40), {.scroll = {.onNearEnd = note("more")}});
    ui.wheel("行1", 1);
    EXPECT_THAT(log, ElementsAre());
    // Unlike the start, the end asks for more when the program scrolls there.
    list->scrollTo(list->maxOffset());
    EXPECT_THAT(log, ElementsAre("more"));
    // Two rows take 127 of 600, so the wheel cannot scroll, yet it must still ask.
    keys = numbered("行", 2);
    sync();
    ui.wheel("行1", 1);
    EXPECT_THAT(log, ElementsAre("more", "more"));
}

TEST_F(List, RefreshesByDragWheelOrF5ButOnlyFromTheTopAndOneAtATime) {
    const auto refresh = [this] {
        log.append("refresh");
        return clock.delay(1s);
    };
    open(numbered("行", 40),
         {.header = tile({.title = "页首", .onTap = note("header")}), .scroll = {.onRefresh = refresh}});
    const std::vector<Action> ways{[this] { ui.press(Qt::Key_F5); }, [this] { ui.drag("行1", {0, 150}); },
                                   [this] { ui.drag("页首", {0, 150}); }, [this] { ui.wheel("行1", -1); }};
    // Each way is tried twice while the first refresh still waits for the clock, and one entry is
    // expected. The exchange empties the log for the next way.
    for (const Action& pull : ways) {
        pull();
        pull();
        EXPECT_TRUE(ui.has("加载中"));
        clock.advance(1s);
        EXPECT_FALSE(ui.has("加载中"));
        EXPECT_THAT(std::exchange(log, {}), ElementsAre("refresh"));
    }
    // A drag of 40 is too short. The upward turn starts below the top, so reaching the top with it
    // does not refresh.
    ui.drag("行1", {0, 40});
    ui.wheel("行1", 1);
    ui.wheel("行3", -4);
    EXPECT_THAT(log, ElementsAre());
}

TEST_F(List, TheEmptyViewStandsInTheMiddleOfItsRoomUntilRowsComeAndStillRefreshes) {
    const auto refresh = [this] {
        log.append("refresh");
        return clock.delay(1s);
    };
    open({}, {.header = padded(20, label("页首")),
              .footer = label("页尾"),
              .empty = centered(label("暂无内容")),
              .scroll = {.onRefresh = refresh}});
    const QRect empty = ui.rectOf("暂无内容");
    // The 20 is the header's padding below its label, which makes this the header's last pixel;
    // the first row starts one further down.
    const int headerEnd = ui.rectOf("页首").bottom() + 20;
    EXPECT_NEAR(empty.center().y(), (headerEnd + ui.rectOf("页尾").top()) / 2, 2);
    EXPECT_EQ(ui.rectOf("页尾").bottom(), 599);
    ui.drag("暂无内容", {0, 150});
    clock.advance(1s);
    EXPECT_THAT(log, ElementsAre("refresh"));

    keys = {"行1"};
    sync();
    EXPECT_FALSE(ui.has("暂无内容"));
    EXPECT_EQ(list->rowRect("行1").top(), headerEnd + 1);
    keys.clear();
    sync();
    EXPECT_EQ(ui.rectOf("暂无内容"), empty);
}

} // namespace
} // namespace quorvia::testing
