/*
 * Builds pages that show the kit's widgets in their variants and takes named pictures of them with
 * `ui.shoot`. The tests state no expectations of their own, so the pictures are their whole
 * outcome. A test puts a body together and passes it to `open`, which pushes it as a page through
 * the UI driver; focus, hover, a menu or a dialog is then set up before the shot. What is on
 * screen at that moment is what counts, so the order of these steps matters.
 */
#include "shared/components/kit/kit.h"
#include "support/fake_clock.h"
#include "support/ui/ui_driver.h"

#include <QAbstractButton>

namespace quorvia::testing {
namespace {

using namespace ui;

// A real handler that does nothing, which differs from passing none: a tile or chip built with
// `.onTap = kNothing` has a tap handler, one without the field has not.
const Action kNothing = [] {};
const BoolAction kIgnore = [](bool) {};

// GoogleTest makes a new fixture object for each test, so the clock, the driver and its pages
// start afresh and no screen carries over into the next test.
class KitScreens : public ::testing::Test {
protected:
    // The page is filled before it is pushed, and returned so that the caller can still add
    // actions, a footer, a background or a floating button. Those additions have to come before
    // the shot.
    Page* open(const QString& title, QWidget* body) {
        auto* page = new Page;
        page->setTitle(title);
        page->setBody(body);
        ui.push(page);
        return page;
    }

    // Two tests start from this page: one shoots it with its menu open, the other opens its
    // dialogs over it. A change to a row here can therefore alter the pictures of both.
    Page* openSettings() {
        Page* page = open(
            "群聊设置",
            form({
                section({tile({.leading = iconPlate("people"_icon, Tone::Accent, 48),
                               .title = "产品研发中心",
                               .subtitle = "128 位成员",
                               .onTap = kNothing})}),
                section(
                    "消息",
                    {switchTile({.icon = "pin-angle"_icon, .title = "置顶聊天"}, true, kIgnore),
                     switchTile({.icon = "bell-slash"_icon, .title = "消息免打扰", .subtitle = "仍会收到提到你的消息"},
                                false, kIgnore),
                     tile({.icon = "person-badge"_icon, .title = "我在本群的昵称", .value = "林晓", .onTap = kNothing}),
                     tile({.icon = "person-plus"_icon,
                           .title = "入群申请",
                           .trailing = badge(3),
                           .chevron = true,
                           .onTap = kNothing}),
                     tile({.icon = "lock"_icon, .title = "群管理", .enabled = false, .onTap = kNothing})}),
                section({checkTile({.title = "同时删除聊天记录"}, true, kIgnore), tile({.icon = "box-arrow-right"_icon,
                                                                                        .title = "退出群聊",
                                                                                        .chevron = false,
                                                                                        .tone = Tone::Danger,
                                                                                        .onTap = kNothing})}),
            }));
        page->setBackground(color::kCanvas);
        // The settings test clicks this menu by the name 更多, so the two have to change together.
        // The entries come from a function rather than a ready list, so they are made when it is
        // called.
        page->setActions(
            {iconButton("bell"_icon, "通知", kNothing, {.badge = 12}), menuButton("three-dots"_icon, "更多", [] {
                 // The entries differ in look: plain, checked, disabled, and dangerous below a
                 // divider. The first is written without field names, so it relies on text and
                 // icon being the first two fields, in that order.
                 return MenuItems{{"添加好友", "person-plus"_icon},
                                  {.text = "只看未读", .icon = "funnel"_icon, .checked = true},
                                  {.text = "创建群聊", .icon = "people"_icon, .enabled = false},
                                  {.text = "删除聊天", .icon = "trash3"_icon, .danger = true, .dividerBefore = true}};
             })});
        return page;
    }

    // Members are built in this order and destroyed in reverse, so the fake clock is there for the
    // driver's whole life.
    FakeClock clock;
    UiDriver ui;
};

TEST_F(KitScreens, Controls) {
    Items rows;
    // The four factories go through one loop variable, so their signatures must stay identical. A
    // call through it gets no default arguments, which is why the plain button passes an explicit
    // `{}`. Each kind gets the same seven variants in the same order, so the rows can be compared
    // column by column.
    for (const auto make : {filledButton, tonalButton, outlinedButton, textButton}) {
        rows.emplace_back(
            flow({make("保存", kNothing, {}), make("新建", kNothing, {.icon = "plus-lg"_icon}),
                  make("不可用", kNothing, {.enabled = false}), make("发送", kNothing, {.busy = true}),
                  make("删除", kNothing, {.tone = Tone::Danger}), make("同意", kNothing, {.size = Size::Small}),
                  make("下一步", kNothing, {.size = Size::Large})}));
    }
    // `.value` below names an option's own number and not its position: the segmented control's 1
    // is 全部用户, at index 0. The drop-down takes the same options but no value, just a hint.
    const Options<int> audiences{{1, "全部用户", "globe2"_icon}, {2, "部分用户", "people"_icon}};
    // The counts 3, 42, 100 and 120 put badges of one, two and three digits in the picture. In
    // `ui::link` the fixture's member `ui` does not get in the way, since a name before `::` is
    // looked up among namespaces and types, not variables.
    rows.insert(
        rows.end(),
        {
            flow({iconButton("search"_icon, "搜索", kNothing),
                  iconButton("bell"_icon, "通知", kNothing, {.badge = 120}),
                  iconButton("gear"_icon, "设置", kNothing, {.dot = true}),
                  iconButton("funnel"_icon, "筛选", kNothing, {.selected = true}),
                  iconButton("trash3"_icon, "清空", kNothing, {.enabled = false}),
                  iconButton("arrow-clockwise"_icon, "刷新", kNothing, {.busy = true}),
                  iconButton("telephone-fill"_icon, "挂断", kNothing,
                             {.color = color::kWhite, .fill = color::kRed, .size = 48}),
                  ui::link("《用户协议》", kNothing), badge(3), badge(42), badge(100), dot(), spinner()}),
            flow({checkBox("记住账号", true, kIgnore), checkBox("记住密码", false, kIgnore),
                  checkBox("不可更改", true, kIgnore, false), toggle("开", true, kIgnore), toggle("关", false, kIgnore),
                  toggle("停用", true, kIgnore, false)},
                 {.gap = 16}),
            flow({segmented<int>({.options = audiences, .value = 1}),
                  tabs<int>({.options = Options<int>{{0, "待我审批"}, {1, "我发起的"}}, .value = 0}),
                  dropDown<int>({.hint = "全部状态", .options = audiences, .dense = true})},
                 {.gap = 16}),
            flow({chip("全部好友 128", {.selected = true, .onTap = kNothing}), chip("同事 42", {.onTap = kNothing}),
                  chip("今天", {.icon = "calendar3"_icon}), chip("陈思远", {.onRemove = kNothing}),
                  tag("进行中", Tone::Accent), tag("待审批", Tone::Amber), tag("紧急", Tone::Warning),
                  tag("已驳回", Tone::Danger), tag("会议", Tone::Info), tag("已结束")}),
            row({slider({.name = "进度", .step = 5, .value = 35}), slider({.value = 70, .enabled = false}),
                 progressBar(0.6)},
                {.gap = 16}),
            progressLine(),
        });
    open("控件", form(rows))->setFloatingButton(floatingButton("发布任务", kNothing, {.icon = "plus-lg"_icon}));
    // Focus and hover are set last, so one picture holds both looks. Two Tabs count focusable
    // widgets from the start, so a new one ahead of the rows moves the focus elsewhere. The
    // hovered button is found by its name 设置, as it shows just an icon.
    ui.press(Qt::Key_Tab);
    ui.press(Qt::Key_Tab);
    ui.hover("设置");
    ui.shoot("kit/controls");
}

TEST_F(KitScreens, States) {
    // A function and not a list, because a widget can stand in one row only and keeps the state
    // put on it; the four rows need a set each. The vector's element type is deduced, so the
    // factories listed must all return the same type.
    const auto controls = [] {
        return std::vector{filledButton("保存", kNothing),
                           tonalButton("同意", kNothing),
                           outlinedButton("导出", kNothing),
                           textButton("更多", kNothing),
                           iconButton("search"_icon, "搜索", kNothing),
                           checkBox("记住", true, kIgnore),
                           toggle("开关", true, kIgnore),
                           chip("同事", {.onTap = kNothing})};
    };
    // The second members are plain function pointers, so these lambdas cannot capture. Hover is
    // set as an attribute because a real pointer could be over one control at a time. The pressed
    // state needs a `QAbstractButton`: a control of another kind added to the list above would
    // make the cast yield null.
    const std::pair<QString, void (*)(QWidget*)> states[] = {
        {"常态", [](QWidget*) {}},
        {"悬停", [](QWidget* control) { control->setAttribute(Qt::WA_UnderMouse); }},
        {"按下", [](QWidget* control) { qobject_cast<QAbstractButton*>(control)->setDown(true); }},
        {"停用", [](QWidget* control) { control->setEnabled(false); }},
    };
    Items rows;
    for (const auto& [name, enter] : states) {
        Items line{caption(name)};
        for (QWidget* control : controls()) {
            // The state goes on the control and not on its row. Disabling the row would disable
            // its children too, and grey the caption along with them.
            enter(control);
            line.emplace_back(control);
        }
        rows.emplace_back(flow(line));
    }
    // The switcher gets an error and a content at once, so the picture tells which of them it
    // shows.
    rows.emplace_back(
        card(contentSwitcher({.error = "服务器连接失败", .onRetry = kNothing, .content = label("正文")})));
    open("状态", form(rows));
    ui.shoot("kit/states");
}

TEST_F(KitScreens, Fields) {
    // Named fields must stand in the order in which the options struct declares them, or the code
    // does not compile. The fields here differ in what they carry: a preset text, several lines, a
    // disabled state, and a password with an error and a button at its end.
    Page* page = open(
        "新建任务",
        form({
            searchField({.hint = "搜索", .text = "季度"}),
            textField({.label = "任务标题", .text = "整理第三季度客户回访记录", .maxLength = 120, .autofocus = true}),
            textField({.label = "任务说明", .hint = "补充背景与验收标准", .minLines = 3, .maxLines = 6}),
            row({dropDown<int>(
                     {.label = "优先级", .options = Options<int>{{0, "低"}, {1, "普通"}, {2, "紧急"}}, .value = 1}),
                 textField({.label = "创建人", .text = "林晓", .enabled = false})},
                {.gap = 16}),
            textField({.hint = "请输入登录密码",
                       .icon = "lock"_icon,
                       .text = "secret",
                       .password = true,
                       .error = "密码至少需要 8 位",
                       .suffix = iconButton("eye"_icon, "显示密码", kNothing)}),
        }));
    page->setActions({textButton("保存", kNothing)});
    page->setFooter(filledButton("发布", kNothing, {.size = Size::Large, .wide = true}));
    ui.shoot("kit/fields");
    // The drop-down is found by its label, not by 普通, the option that value 1 selects. The closed
    // form has to be shot before this click, since both pictures come from the same page.
    ui.click("优先级");
    ui.shoot("kit/drop_down");
}

TEST_F(KitScreens, Content) {
    // The adjacent literals join into one string, so the break in the source is not in the text.
    // It ends in an emoji that `QString` holds as two UTF-16 units; the label limited to two lines
    // gets the text twice, with one emoji in the middle.
    const QString notice =
        "本周五 18:00 "
        "起进行系统维护，预计持续两小时。维护期间消息可能延迟送达，请提前保存正在编辑的内容，并转告相关同事 🙂。";
    // The two banners differ in what they fill in: the first has a title and the default tone, the
    // second has no title but a danger tone and a link at its end.
    open("内容", form({
                     row({label("密码登录", type::kDisplay), label("工作台", type::kHeadline), heading("发布对象"),
                          label("正文"), caption("说明")},
                         {.gap = 16}),
                     label(notice + notice, type::kBody, {.lines = 2}),
                     banner({.icon = "exclamation-triangle"_icon, .title = "系统维护", .text = notice}),
                     banner({.tone = Tone::Danger,
                             .icon = "wifi-off"_icon,
                             .text = "网络连接已断开",
                             .trailing = ui::link("重试", kNothing, {.tone = Tone::Danger})}),
                     card(column({row({expanded(heading("客户回访")), tag("进行中", Tone::Accent)}),
                                  detailRow("负责人", "陈思远"), selectableText("编号 20260617-0042")},
                                 {.gap = 8}),
                          {.name = "任务", .onTap = kNothing}),
                     grid({card(loadingView("消息正在加载中"), {.padding = 0}),
                           card(stateView({.title = "此分组暂无会话",
                                           .subtitle = "可以从联系人开始聊天",
                                           .actionLabel = "刷新",
                                           .onAction = kNothing}),
                                {.padding = 0})},
                          {.columns = 2, .gap = 16}),
                 }));
    ui.shoot("kit/content");
}

TEST_F(KitScreens, List) {
    const QStringList names{"陈思远", "林晓",   "王若琳", "赵一鸣", "周可欣", "孙浩然",
                            "吴雨桐", "郑子涵", "何嘉怡", "高明轩", "许安然"};
    // The look of a row follows from its position in `names`, which is found by searching for the
    // name. Names must stay unique, as a repeated one would take the look of its first occurrence.
    const auto layOut = [names](RowLayout& row, const QString& name) {
        const qsizetype index = names.indexOf(name);
        // Rows 0, 3, 6 and 9 are checked, and row 0 alone has a tag. The returned rectangle is the
        // room kept at the row's end, into which the next step paints.
        const QRect room = row.tile({.checked = index % 3 == 0,
                                     .icon = "person"_icon,
                                     .title = name,
                                     .tag = index == 0 ? QString("群主") : QString(),
                                     .subtitle = "产品研发中心 · 在线",
                                     .value = "6月17日",
                                     .trailingWidth = 56});
        // Odd rows get a pill and even ones a button. The pill's number grows with the row: 15,
        // 45, 75, 105 and 135 for rows 1, 3, 5, 7 and 9, so it passes from two digits to three.
        index % 2 ? row.pill(room, badgeText(int(index) * 15), color::kWarning) : row.button(room, "同意", kNothing);
        row.setDivider(98);
        row.setGestures({.onTap = kNothing});
    };
    // Names and layout are captured by value, so the list can ask for its rows at any later time
    // without reaching into this function's locals.
    open("成员", paintedList({.rows = [=] { return rowsOf(names, std::identity(), layOut); },
                              .header = padded({16, 12}, searchField({.hint = "搜索成员"})),
                              .maxWidth = kFormWidth}));
    // This is row 2: unchecked, and with a button instead of a pill.
    ui.hover("王若琳");
    ui.shoot("kit/list");
}

TEST_F(KitScreens, SettingsWithMenuAndMessage) {
    Page* page = openSettings();
    // The message comes first and the menu opens after it, so one picture has both. Nothing
    // advances the fake clock in between, so the message does not run out of time.
    showMessage(page, "已置顶聊天");
    ui.click("更多");
    ui.hover("添加好友");
    ui.shoot("kit/settings");
}

TEST_F(KitScreens, Dialogs) {
    Page* page = openSettings();
    // Going back after the shot closes the dialog, so that the next one opens over the settings
    // page and not over its predecessor. The answers of the dialogs are not looked at.
    const auto shoot = [this](const QString& name) {
        ui.shoot("kit/" + name);
        ui.back();
    };
    confirm(page, {.title = "删除聊天",
                   .text = "确定从聊天列表删除“产品研发中心”吗？",
                   .content = checkBox("同时删除聊天记录", false, kIgnore),
                   .confirm = "删除",
                   .danger = true});
    shoot("confirm");
    prompt(page, {.title = "修改群名称", .field = {.hint = "群名称", .text = "产品研发中心", .maxLength = 30}});
    shoot("prompt");
    // `.selected` is an index from 0, so 1 marks 1 小时.
    choose(page, {.title = "禁言时长",
                  .entries = {{"10 分钟"}, {"1 小时"}, {"永久", "直到管理员解除"}},
                  .selected = 1,
                  .asSheet = true});
    shoot("sheet");
    // The first allowed day, 16 June, lies in the same month as the initial 24 June, so that month
    // has days on both sides of the limit.
    pickDate(page, {.initial = {2026, 6, 24}, .first = {2026, 6, 16}, .last = {2027, 1, 1}});
    shoot("date_picker");
    pickTime(page, {9, 30});
    shoot("time_picker");
}

} // namespace
} // namespace quorvia::testing
