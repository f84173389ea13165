/*
 * Tests how pages are put together from bound values and how layouts place their parts. Each test
 * shows a small tree, changes the state behind it, and then checks texts, rectangles or the log
 * that note() handlers write to. State objects cause a sync by themselves; plain captured
 * variables need sync() or requestSync() before the page shows them. Pixel expectations rest on a
 * window 800 wide unless a test resizes it.
 */
#include "shared/kit/kit_test.h"

namespace quorvia::testing {
namespace {

using namespace ui;
using ::testing::ElementsAre;
using Bindings = KitTest;
using Layout = KitTest;

TEST_F(Bindings, ManyChangesMakeOneSyncAndHiddenBindingsRest) {
    Page* home = page("主页");
    State<std::optional<QString>> name(home);
    // The inner label calls value(), which throws on an empty optional. It must therefore not be
    // evaluated while shownWhile hides it, as at the start and after the reset to nullopt.
    home->setBody(shownWhile([&] { return name().has_value(); }, column({label([&] { return name().value(); })})));
    ui.show(home);
    QObject::connect(home, &View::synced, note("sync"));
    name = u"甲"_s;
    name = u"乙"_s;
    EXPECT_THAT(ui.texts(), ElementsAre("主页", "乙"));
    // Assigning an equal value must cause no sync, so the log still holds the single one for the
    // two changes before it.
    name = u"乙"_s;
    ui.settle();
    EXPECT_THAT(log, ElementsAre("sync"));
    name = std::nullopt;
    EXPECT_THAT(ui.texts(), ElementsAre("主页"));
}

TEST_F(Bindings, EachKeepsTheWidgetsOfUnchangedElementsInTheirNewOrder) {
    QStringList names{"甲", "乙", "丙"};
    ui.show(form({each([&] { return names; }, [](const QString& name) { return textField({.hint = name}); })}));
    ui.fill("乙", "写到一半");
    // 丁 is new, 丙 goes, and 甲 moves from first to last. 乙 must keep its widget, or the
    // half-written text and the focus would be lost.
    names = {"丁", "乙", "甲"};
    sync();
    EXPECT_EQ(ui.texts(), names);
    EXPECT_TRUE(ui.hasFocus("乙"));
    EXPECT_EQ(ui.textOf("乙"), "写到一半");
    ui.press(Qt::Key_Tab);
    // Tab has to follow the new order: 甲 stood before 乙 at first and now comes after it.
    EXPECT_TRUE(ui.hasFocus("甲"));
}

TEST_F(Bindings, AControlMayRebuildItselfAway) {
    int step = 0;
    // The click changes the very value the button is rebuilt on, so the button is replaced as a
    // result of its own handler. The second click shows that the replacement works too.
    ui.show(rebuiltOn([&] { return step; }, [&] { return filledButton(QString::number(step), [&] { ++step; }); }));
    ui.click("0");
    ui.click("1");
    EXPECT_THAT(ui.texts(), ElementsAre("2"));
}

TEST_F(Bindings, TheSwitcherShowsTheFirstStateThatApplies) {
    bool loading = true;
    bool empty = true;
    QString error = "网络异常";
    // Loading, error and empty all apply at the start. Clearing them one by one reveals the
    // precedence: loading, then error, then empty, then the content.
    ui.show(contentSwitcher({.loading = [&] { return loading; },
                             .error = [&] { return error; },
                             .onRetry = [&] { error.clear(); },
                             .empty = [&] { return empty; },
                             .emptyView = {.title = "暂无内容"},
                             .content = label("内容")}));
    EXPECT_THAT(ui.texts(), ElementsAre("加载中"));
    loading = false;
    sync();
    EXPECT_THAT(ui.texts(), ElementsAre("网络异常", "重试"));
    ui.click("重试");
    EXPECT_THAT(ui.texts(), ElementsAre("暂无内容"));
    empty = false;
    sync();
    EXPECT_THAT(ui.texts(), ElementsAre("内容"));
}

TEST_F(Layout, AFormIsCappedAndCentredAndWrapsWhenNarrow) {
    const QString text(80, u'字');
    // The extra "!" lets the two labels be looked up separately. At 340 pixels the first wraps to
    // four lines, while the second stops at its limit of two.
    ui.show(form({label(text), label(text + "!", type::kBody, {.lines = 2}),
                  filledButton("提交", note("tap"), {.wide = true})}));
    EXPECT_EQ(ui.rectOf("提交").left(), (800 - kFormWidth) / 2);
    EXPECT_EQ(ui.rectOf("提交").width(), kFormWidth);
    ui.resize({340, 600});
    EXPECT_EQ(ui.rectOf(text).height(), 4 * type::kBody.lineHeight());
    EXPECT_EQ(ui.rectOf(text + "!").height(), 2 * type::kBody.lineHeight());
    EXPECT_GT(ui.rectOf("提交").top(), ui.rectOf(text + "!").bottom());
}

TEST_F(Layout, ALongTextGivesWayInARowAndHiddenEntriesLeaveNoGap) {
    const QString text(200, u'长');
    ui.show(row({label("短"), shownWhile(false, label("隐藏")), column({}), label(text, type::kBody, {.lines = 1}),
                 filledButton("按钮", note("tap"))}));
    EXPECT_EQ(ui.rectOf("短").width(), type::kBody.widthOf("短"));
    // QRect::right() is the last pixel inside, hence the + 1; the 8 is one gap. The hidden label
    // and the empty column between the two texts must not add gaps of their own.
    EXPECT_EQ(ui.rectOf(text).left(), ui.rectOf("短").right() + 1 + 8);
    // The long text is the part that shrinks, so the button still ends on the last of the 800
    // pixel columns.
    EXPECT_EQ(ui.rectOf("按钮").right(), 799);
}

TEST_F(Layout, TabAndTheDriverReachWhatIsScrolledAway) {
    Items tiles;
    for (int index = 0; index < 30; ++index) {
        const QString name = QString::number(index);
        tiles.emplace_back(
            tile({.title = name, .trailing = textButton("移除", note("remove " + name)), .onTap = note(name)}));
    }
    ui.show(form(tiles));
    // With nothing focused, going backwards lands on the last stop, the remove button of tile 29,
    // which has to scroll into view. Space then presses it.
    ui.press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(ui.window().rect().contains(ui.rectOf("29").center()));
    ui.press(Qt::Key_Space);
    ui.click("2");
    // All thirty tiles have a button of this name, so the tile's title picks the right one.
    ui.click(Target("移除").beside("17"));
    EXPECT_THAT(log, ElementsAre("remove 29", "2", "remove 17"));
}

TEST_F(Layout, AFormFollowsContentThatGrewWhileItWasCovered) {
    QString text = "一行";
    ui.show(form({card(column({label([&] { return text; })})), label("末尾")}));
    Route* home = ui.navigator().top();
    const int before = ui.rectOf("末尾").top();
    ui.push(page("详情"));
    text = "一行\n两行";
    // The text is a plain variable and the page is covered, so the sync is requested by hand. The
    // extra line has to show in the layout after going back.
    home->requestSync();
    ui.back();
    EXPECT_EQ(ui.rectOf("末尾").top(), before + type::kBody.lineHeight());
}

/// Buttons under a line that comes late, as few as leave the view room and as many as make it scroll.
class ALateLineAbove : public KitTest, public ::testing::WithParamInterface<int> {};

TEST_P(ALateLineAbove, MovesNothingUnderARestingPointer) {
    QString notice;
    Items items{label([&] { return notice; })};
    for (int index = 0; index < GetParam(); ++index) {
        const QString name = "按钮" + QString::number(index);
        items.emplace_back(textButton(name, note(name)));
    }
    ui.show(page("列表", form(items)));
    ui.hover("按钮2");
    const QRect button = ui.rectOf("按钮2");

    // Long enough to wrap, so making room for it at once would push the buttons down under the
    // pointer.
    notice = "服务暂不可用，请稍后再试。这一行足够长，在窄处也会折成两行：" + QString(60, u'长');
    sync();
    EXPECT_TRUE(ui.has(notice));
    EXPECT_EQ(ui.rectOf("按钮2"), button);
    // Clicks the remembered point, not the name: a user who was aiming there must still hit the
    // same button.
    ui.clickAt(button.center());
    EXPECT_THAT(log, ElementsAre("按钮2"));

    // Once the pointer has left, the line comes into view above the buttons.
    ui.hover("列表");
    EXPECT_TRUE(ui.sees(notice));
    EXPECT_GT(ui.rectOf("按钮2").top(), button.top());

    // A line that goes while the pointer rests moves nothing either.
    ui.hover("按钮2");
    // The button has moved down by now, so its resting place is measured again.
    const QRect moved = ui.rectOf("按钮2");
    notice.clear();
    sync();
    EXPECT_EQ(ui.rectOf("按钮2"), moved);
    ui.clickAt(moved.center());
    EXPECT_THAT(log, ElementsAre("按钮2", "按钮2"));
}

// Three is the smallest usable count, since the test hovers over the button with index 2.
INSTANTIATE_TEST_SUITE_P(Layout, ALateLineAbove, ::testing::Values(3, 40));

} // namespace
} // namespace quorvia::testing
