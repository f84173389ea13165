/*
 * Checks the navigator's stack of pages and what lies over it: dialogs, sheets, menus, overlays
 * and the message bar. Both suites are the same fixture under two names. A push or dialog hands
 * back a result, which a test takes with `await`; a push, prompt or choice that is left without an
 * answer gives `nullopt`. Handlers note what ran in `log`, and messages expire by the fake clock,
 * so time passes there just as a test advances it.
 */
#include "shared/kit/kit_test.h"

namespace quorvia::testing {
namespace {

using namespace ui;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Navigation = KitTest;
using Modals = KitTest;

// A page whose save button waits for a request that the test completes when it likes, then logs,
// shows a message and closes with `true`. It keeps a reference to the fixture's log, which is
// declared ahead of the driver and so outlives it.
class SavingPage final : public Page {
public:
    SavingPage(Task<> request, QStringList& log) : _request(std::move(request)), _log(log) {
        setTitle("表单");
        setActions({textButton("保存", [this] { _save(); }, {.busy = _saving})});
    }

private:
    // The local `saving` lives in the coroutine's frame, so the busy state lasts until the
    // coroutine ends. All that follows the `co_await` uses the page, so it must not run once the
    // page has been closed.
    Task<> _save() {
        const auto saving = _saving.raise();
        co_await _request;
        _log.append("saved");
        // The message is shown while the page is still open, and has to stay up after the `pop`
        // that follows.
        showMessage(this, "已保存");
        pop(true);
    }

    Task<> _request;
    QStringList& _log;
    State<bool> _saving{this};
};

TEST_F(Navigation, APushIsAwaitedForItsResultAndItsMessageOutlivesIt) {
    // The request stays open until `complete()`, which gives the test a moment in which the button
    // is busy and can be seen to be disabled.
    const Completer<> request;
    const auto result = ui.push<bool>(new SavingPage(request.task(), log));
    ui.click("保存");
    EXPECT_FALSE(ui.isEnabled("保存"));
    request.complete();
    EXPECT_EQ(await(result), true);
    EXPECT_FALSE(ui.has("表单"));
    EXPECT_EQ(ui.message(), "已保存");
}

TEST_F(Navigation, TheMessageBarStandsWhereItHidesNoControlAsTheWindowChanges) {
    auto* page = new Page;
    page->setTitle("成员");
    page->setBody(column({textField({.hint = "搜索成员"}), label("林晓")}, {.padding = 16}));
    page->setFooter(filledButton("完成", [] {}));
    ui.push(page);
    // A long text makes a large bar, which is harder to place as the window narrows.
    showMessage(page, "筛选条件已保存，下次打开成员列表时会自动恢复，也可以随时修改或者清除这些条件");
    const MessageBar& bar = ui.navigator().messages();
    // The message is already up when the size changes, so the bar has to find a new place each
    // time, inside the window and over no control.
    for (const QSize size : {QSize(1280, 720), QSize(900, 600), QSize(640, 480)}) {
        ui.resize(size);
        EXPECT_THAT(ui.controlsUnderMessage(), IsEmpty()) << size.width();
        EXPECT_TRUE(QRect(QPoint(), size).contains(bar.geometry())) << size.width();
    }
    EXPECT_EQ(ui.message(), bar.current());
}

TEST_F(Navigation, TheMessageBarKeepsOffAControlThatIsDisabledWhileItShows) {
    // As a page's controls are while its request runs, when a failure shows a message and they come back.
    ui.resize({900, 600});
    auto* page = new Page;
    page->setTitle("成员");
    QWidget* field = textField({.hint = "搜索成员"});
    page->setBody(column({field, label("林晓")}, {.padding = 16}));
    ui.push(page);
    ui.settle();
    // The field is disabled just while the bar is being shown. A bar that counted such a field as
    // free room would cover it as soon as it is enabled again.
    field->setEnabled(false);
    showMessage(page, "筛选条件已保存");
    field->setEnabled(true);
    EXPECT_THAT(ui.controlsUnderMessage(), IsEmpty());
}

TEST_F(Navigation, TheMessageBarKeepsOffTheControlsOfWhatLiesOverThePages) {
    // As the bar of a running call lies over every page, with its buttons where a message would stand.
    ui.resize({900, 600});
    auto* page = new Page;
    page->setTitle("成员");
    page->setBody(column({label("林晓")}, {.padding = 16}));
    ui.push(page);
    QWidget* call = filledButton(u"挂断"_s, [] {});
    // The button is set at the top centre, 60 down. It belongs to no page, so a search of the
    // page's own controls would miss it. Settling first gives it its place before the message
    // looks for one.
    ui.navigator().addOverlay({call, Qt::AlignHCenter | Qt::AlignTop, {0, 60, 0, 0}});
    ui.settle();
    showMessage(page, "对方已接听，通话即将开始，请保持网络通畅");
    EXPECT_THAT(ui.controlsUnderMessage(), IsEmpty());
}

TEST_F(Navigation, APageClosedInMidRequestIsNeverResumed) {
    const Completer<> request;
    auto* form = new SavingPage(request.task(), log);
    const auto result = ui.push<bool>(form);
    ui.click("保存");
    // The request completes and the page closes with no wait in between, so the coroutine is due
    // to go on but has not yet done so.
    request.complete();
    form->back();
    EXPECT_EQ(await(result), std::nullopt);
    // Gives a late resumption the chance to run, so that an empty log means something.
    ui.settle();
    EXPECT_THAT(log, ElementsAre());
}

TEST_F(Navigation, ReplacesAndPopsAndTellsObservers) {
    Navigator& navigator = ui.navigator();
    // The returned slot keeps just the pointer, which is fine for the string literals passed here
    // as they last for the whole program.
    const auto record = [this](const char* what) {
        return [this, what](Route* route) { log.append(QString::fromUtf8(what) + route->routeName()); };
    };
    QObject::connect(&navigator, &Navigator::pushed, record("+"));
    QObject::connect(&navigator, &Navigator::popped, record("-"));
    QObject::connect(&navigator, &Navigator::replaced, record("="));

    navigator.replaceAll(page("甲"), "a");
    EXPECT_THAT(ui.texts(), ElementsAre("甲"));
    const auto replaced = navigator.push<int>(page("乙"), "b");
    navigator.replace(page("丙"), "c");
    // A page that is replaced can no longer answer, so its push ends without a value.
    EXPECT_EQ(await(replaced), std::nullopt);
    EXPECT_THAT(ui.texts(), ElementsAre("返回", "丙"));
    navigator.push(page("丁"), "d");
    // Takes the pages off from the top, hence `-d` before `-c`. The `back` after it finds the
    // first page alone and leaves it, so the log has no `-a`.
    navigator.popToFirst();
    ui.back();
    EXPECT_THAT(ui.texts(), ElementsAre("甲"));
    navigator.push(page("戊"), "e");
    ui.click("返回");
    navigator.replaceAll(page("己"), "f");
    EXPECT_THAT(ui.texts(), ElementsAre("己"));
    // Replacing the whole stack tells observers of a push and of no pop: `+f` stands without a
    // `-a`. Replacing one page is told once, as `=c`.
    EXPECT_EQ(log.join(' '), "+a +b =c +d -d -c +e -e +f");
}

TEST_F(Navigation, OnlyAPageCoversAnotherWhichKeepsItsStateAndFocus) {
    // A page inside another page's body. It shows no back button of its own, so 返回 is counted
    // once, yet it must learn when the page around it is covered.
    Page* embedded = page("内嵌", form({textField({.hint = "草稿"})}));
    ui.push(page("主页", embedded));
    QObject::connect(embedded, &Route::coveredChanged,
                     [this](bool covered) { log.append(covered ? QString("covered") : QString("shown")); });
    EXPECT_EQ(ui.count("返回"), 1);
    ui.fill("草稿", "未发送");

    confirm(embedded, {.title = "提示"});
    EXPECT_FALSE(embedded->isCovered());
    ui.click("取消");
    push(embedded, page("详情"));
    EXPECT_TRUE(embedded->isCovered());
    EXPECT_FALSE(ui.has("草稿"));
    // Alt+Left goes back. The text typed next, with no click before it, shows that the field has
    // its focus and its caret again.
    ui.press(Qt::Key_Left, Qt::AltModifier);
    ui.type("!");
    EXPECT_EQ(ui.textOf("草稿"), "未发送!");
    // The dialog left no trace here: it lies over the page without covering it.
    EXPECT_THAT(log, ElementsAre("covered", "shown"));
}

TEST_F(Navigation, TheSecondHalfOfADoubleClickDoesNotActOnWhatTheFirstBroughtUp) {
    Page* home = ui.show(page("主页"));
    const auto openSettings = [&] {
        push(home, page("群管理", form({switchTile({.title = "全员禁言"}, false, note("muted"))})));
    };
    // The body is set after the page is shown because its handlers need `home`.
    home->setBody(form({tile({.title = "管理", .onTap = openSettings}), tile({.title = "加一", .onTap = note("add")}),
                        tile({.title = "退出", .onTap = [home] { confirm(home, {.title = "退出？"}); }})}));
    // The second click must not flip the switch on the page that the first one opened, which would
    // log "muted".
    ui.doubleClick("管理");
    EXPECT_TRUE(ui.has("全员禁言"));
    ui.back();
    // Where the first click brings up nothing new, both count, hence two entries. For 退出 the
    // second click must neither press anything in the new dialog nor close it.
    ui.doubleClick("加一");
    ui.doubleClick("退出");
    EXPECT_TRUE(ui.has("退出？"));
    EXPECT_THAT(log, ElementsAre("add", "add"));
}

TEST_F(Navigation, MessagesQueueAndCanBeReplaced) {
    Page* home = ui.show(page("主页"));
    for (const QString& text : {u"一"_s, u"二"_s, u"三"_s}) {
        showMessage(home, text);
    }
    clock.advance(kMessageTime - 1ms);
    EXPECT_EQ(ui.message(), "一");
    clock.advance(1ms);
    EXPECT_EQ(ui.message(), "二");
    // The message on show, 二, is dropped and 四 goes behind 三 rather than ahead of it. `pending`
    // includes the one being shown, so two spans of time clear the bar.
    replaceMessage(home, "四");
    EXPECT_THAT(ui.navigator().messages().pending(), ElementsAre("三", "四"));
    clock.advance(2 * kMessageTime);
    EXPECT_THAT(ui.texts(), ElementsAre("主页"));
}

TEST_F(Navigation, AnOverlayLiesOverPagesAndUnderDialogs) {
    Page* home = ui.show(page("主页"));
    QWidget* call = surface(centered(label("通话中")));
    ui.navigator().addOverlay({call});
    // Pushed after the overlay and still beneath it, so the page's texts are hidden.
    push(home, page("详情"));
    EXPECT_THAT(ui.texts(), ElementsAre("通话中"));
    // The overlay itself is the opener here. An empty `.cancel` leaves the dialog with one button.
    confirm(call, {.title = "挂断？", .cancel = {}});
    EXPECT_THAT(ui.texts(), ElementsAre("挂断？", "确定"));
    retire(call);
    EXPECT_TRUE(ui.sees("详情"));
}

TEST_F(Modals, ADialogHoldsTheFocusAndGivesItBack) {
    Page* home = ui.show(page("主页", form({textField({.hint = "搜索"}), filledButton("底下", note("under"))})));
    ui.click("搜索");
    // Taken before the dialog opens, to click later on the spot where the page's button lies.
    const QPoint under = ui.rectOf("底下").center();
    const auto answer = confirm(home, {.title = "更新", .dismissable = false});
    // Tab goes round within the dialog and does not reach the page. It stops on 确定, which the
    // Return below then presses.
    for (const QString& expected : {u"取消"_s, u"确定"_s, u"取消"_s, u"确定"_s}) {
        ui.press(Qt::Key_Tab);
        EXPECT_TRUE(ui.hasFocus(expected));
    }
    // With `.dismissable` off, neither Escape nor a click outside may answer. The click must not
    // reach 底下 either, so the log stays empty.
    ui.press(Qt::Key_Escape);
    ui.clickAt(under);
    EXPECT_FALSE(answer.isDone());
    ui.press(Qt::Key_Return);
    EXPECT_TRUE(await(answer));
    EXPECT_TRUE(ui.hasFocus("搜索"));
    EXPECT_THAT(log, ElementsAre());
}

TEST_F(Modals, APageThatAsksForTheFocusUnderADialogGetsItAfterwards) {
    TextField* draft = textField({.hint = "草稿"});
    Page* home = ui.show(page("主页", form({draft})));
    const auto answer = prompt(home, {.title = "昵称"});
    ui.type("晓");
    // The request is remembered and not carried out at once: the next character still goes to the
    // prompt, which makes its answer 晓晓, and the field gets the focus when the prompt closes.
    draft->setFocus();
    ui.settle();
    ui.type("晓");
    ui.click("确定");
    EXPECT_EQ(await(answer), u"晓晓"_s);
    EXPECT_TRUE(ui.hasFocus("草稿"));
}

TEST_F(Modals, EveryWayOfLeavingAnswersNo) {
    // Two ways use the dialog's own exits, one clicks in the window's corner outside it, and the
    // last two take away the page beneath it. The opener is a parameter because each round has a
    // new one.
    const std::vector<std::function<void(Page*)>> ways{
        [this](Page*) { ui.click("取消"); },      [this](Page*) { ui.press(Qt::Key_Escape); },
        [this](Page*) { ui.clickAt({5, 5}); },    [](Page* opener) { opener->pop(); },
        [this](Page*) { ui.show(page("登录")); },
    };
    for (const auto& leave : ways) {
        Page* opener = page("设置");
        ui.push(opener);
        const auto answer = prompt(opener, {.title = "昵称"});
        leave(opener);
        EXPECT_EQ(await(answer), std::nullopt);
        EXPECT_FALSE(ui.has("昵称"));
    }
}

TEST_F(Modals, EscapeStillWorksAfterTheFocusedFieldWasDisabled) {
    Page* home = ui.show(page("主页"));
    State<bool> enabled(home, true);
    const auto answer = prompt(home, {.title = "昵称", .field = {.enabled = enabled}});
    // Qt takes the focus from a widget that is disabled, so the dialog must get the key without
    // its field.
    enabled = false;
    ui.settle();
    ui.press(Qt::Key_Escape);
    EXPECT_TRUE(answer.isDone());
}

TEST_F(Modals, ADialogGoesWithADeletedOpener) {
    TextField* field = textField({.hint = "备注", .autofocus = true});
    ui.show(form({field}));
    const auto answer = choose(field, {.title = "选择", .entries = {{"甲"}}});
    // The opener is deleted outright, without being closed first. The choice must then end without
    // a value, or whoever waits for it would wait forever.
    delete field;
    EXPECT_EQ(await(answer), std::nullopt);
}

TEST_F(Modals, ASheetDraggedFarEnoughByItsHandleCloses) {
    Page* home = ui.show(page("主页"));
    auto* sheet = new Sheet("选择成员");
    sheet->setBody(sized({.height = 240}, label("内容")));
    sheet->showDragHandle();
    const auto answer = present(home, sheet);
    const QRect resting = ui.rectOf("选择成员");
    // 30 is too short, and the sheet must return to exactly where it was; 200 closes it. The limit
    // lies somewhere between and is not fixed here.
    ui.drag("拖动以关闭", {0, 30});
    EXPECT_EQ(ui.rectOf("选择成员"), resting);
    ui.drag("拖动以关闭", {0, 200});
    EXPECT_TRUE(answer.isDone());
    EXPECT_FALSE(ui.has("选择成员"));
}

TEST_F(Modals, APromptValidatesAndAChoiceAnswersItsIndex) {
    Page* home = ui.show(page("主页"));
    const auto name =
        prompt(home, {.title = "改名", .field = {.hint = "名称", .text = "旧名"}, .validate = [](const QString& text) {
                          return text.size() < 3 ? u"太短"_s : QString();
                      }});
    // Typing replaces the preset 旧名, so the text is 新, one character and below the three required.
    // Adding 名字 makes three, and the error goes on editing, before the next attempt.
    ui.type("新");
    ui.press(Qt::Key_Return);
    EXPECT_TRUE(ui.has("太短"));
    ui.type("名字");
    EXPECT_FALSE(ui.has("太短"));
    ui.click("确定");
    EXPECT_EQ(await(name), u"新名字"_s);

    const auto index = choose(home, {.entries = {{"甲"}, {"乙"}}, .selected = 0, .asSheet = true});
    EXPECT_TRUE(ui.isChecked("甲"));
    // The answer is an index from 0, so the second entry gives 1.
    ui.click("乙");
    EXPECT_EQ(await(index), 1);
}

TEST_F(Modals, APromptTakesNoAnswerUntilTheTextIsAcceptable) {
    Page* home = ui.show(page("主页"));
    // `accepts` keeps the button disabled while the text will not do, whereas `validate` in the
    // test above speaks up on confirming. Two spaces trim to nothing and are refused, but the
    // answer comes back untrimmed, with both spaces.
    const auto name = prompt(home, {.title = "新分组", .field = {.hint = "名称"}, .accepts = [](const QString& text) {
                                        return !text.trimmed().isEmpty();
                                    }});
    EXPECT_FALSE(ui.isEnabled("确定"));
    ui.type("  ");
    ui.press(Qt::Key_Return);
    EXPECT_FALSE(name.isDone());
    EXPECT_FALSE(ui.isEnabled("确定"));
    ui.type("组");
    EXPECT_TRUE(ui.isEnabled("确定"));
    ui.press(Qt::Key_Return);
    EXPECT_EQ(await(name), u"  组"_s);
}

TEST_F(Modals, AMenuStaysInTheWindowAndFollowsTheKeyboard) {
    Page* home = ui.show(page("主页"));
    // The point is 2 pixels from the corner of the 800 by 600 window, so the menu has to move to
    // fit in.
    const auto chosen = showMenu(home, home->mapToGlobal(QPoint(798, 598)),
                                 {{.text = "隐藏", .shown = false},
                                  {.text = "R&D"},
                                  {.text = "停用", .enabled = false},
                                  {.text = "删除", .onChosen = note("delete")}});
    // The hidden entry takes no place, and the `&` in R&D is shown as it is, not taken for a
    // shortcut mark.
    EXPECT_THAT(ui.texts(), ElementsAre("R&D", "停用", "删除"));
    EXPECT_TRUE(ui.window().rect().contains(ui.rectOf("删除")));
    // The first Down goes to R&D, the second skips the disabled entry and lands on 删除.
    for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}) {
        ui.press(key);
    }
    // The index is the place in the list as passed, with hidden and disabled entries counted, so
    // 删除 is 3 though it shows third.
    EXPECT_EQ(await(chosen), 3);
    EXPECT_THAT(log, ElementsAre("delete"));
}

} // namespace
} // namespace quorvia::testing
