/*
 * Tests single controls: buttons, toggles, choices, the slider, icons and text fields. Most show a
 * control in a form, act on it through the driver and compare the log written by note() handlers
 * or the value behind the control. The field tests run twice, for one line and for four, and share
 * open(), which sets the name, focus and logging they rely on. In them the log stands for edits by
 * the user, as opposed to text set by the program.
 */
#include "shared/kit/kit_test.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QTextDocument>

namespace quorvia::testing {
namespace {

using namespace ui;
using ::testing::ElementsAre;
using Controls = KitTest;

TEST_F(Controls, BusyAndDisabledButtonsTakeNoPressNorPassItOn) {
    // Three ways for a button to be inert: busy, disabled and without a handler. All lie on a card
    // that can be tapped, so a press they let through would be logged as "card".
    ui.show(form({card(row({filledButton("忙", note("busy"), {.busy = true}),
                            textButton("停", note("off"), {.enabled = false}), iconButton("x"_icon, "无", {})}),
                       {.name = "卡片", .onTap = note("card")})}));
    for (const QString& name : {u"忙"_s, u"停"_s, u"无"_s}) {
        ui.clickAt(ui.rectOf(name).center());
    }
    // Shows that the card does react, so the single entry below means the three earlier clicks
    // were held back.
    ui.click("卡片");
    EXPECT_THAT(log, ElementsAre("card"));
}

TEST_F(Controls, TellsTapLongPressSecondaryClickAndDragApart) {
    ui.show(centered(tappable("行", padded(40, label("文字")),
                              {.onTap = note("tap"), .onLongPress = note("long"), .onSecondaryClick = note("right")})));
    ui.click("行");
    clock.advance(1s);
    ui.longPress("行");
    ui.rightClick("行");
    ui.drag("行", {0, 30});
    // Gives a long press left running by the drag time to fire, so that it would show up in the
    // log.
    clock.advance(1s);
    EXPECT_THAT(log, ElementsAre("tap", "long", "right"));
}

TEST_F(Controls, TogglesMoveWithTheirStateNotWithTheClick) {
    bool on = false;
    bool asked = false;
    const auto state = [&] { return on; };
    // Notes the wish without changing the state, which lets the test see the control between the
    // click and the new state.
    const auto ask = [&](bool wanted) { asked = wanted; };
    ui.show(form({toggle("开关", state, ask), checkBox("方框", state, ask), switchTile({.title = "开关行"}, state, ask),
                  checkTile({.title = "方框行"}, state, ask)}));
    for (const QString& name : {u"开关"_s, u"方框"_s, u"开关行"_s, u"方框行"_s}) {
        ui.click(name);
        EXPECT_NE(asked, on);
        // The control still shows the old state, because nobody has accepted the change yet. With
        // on = false the click asks for true, and the mark appears after on is set and synced.
        EXPECT_EQ(ui.isChecked(name), on);
        on = asked;
        sync();
        EXPECT_EQ(ui.isChecked(name), on);
    }
}

TEST_F(Controls, ChoicesAndTheSliderReportValues) {
    int value = 10;
    // All three controls read and write the same value, so a choice made in one has to appear in
    // the others.
    const auto read = [&] { return value; };
    const auto write = [&](int chosen) { value = chosen; };
    ui.show(form(
        {dropDown<int>(
             {.label = "优先级", .options = Options<int>{{10, "低"}, {20, "高"}}, .value = read, .onChanged = write}),
         segmented<int>({.options = Options<int>{{10, "十"}, {20, "二十"}}, .value = read, .onChanged = write}),
         slider({.name = "进度", .step = 5, .value = read, .onChanged = write})}));
    ui.select("优先级", "高");
    EXPECT_TRUE(ui.isChecked("二十"));
    ui.click("十");
    EXPECT_EQ(ui.textOf("优先级"), "低");
    // Nine pixels off the middle is too little to reach the next step of 5, so the value snaps to
    // 50.
    ui.clickAt(ui.rectOf("进度").center() + QPoint(9, 0));
    EXPECT_EQ(value, 50);
    // Goes far past the end of the track; the value must stop at 100.
    ui.drag("进度", {900, 0});
    EXPECT_EQ(value, 100);
}

TEST_F(Controls, ADisabledOptionCannotBeChosen) {
    int value = 10;
    const auto read = [&] { return value; };
    const auto write = [&](int chosen) { value = chosen; };
    ui.show(
        form({dropDown<int>({.label = "优先级",
                             .options = Options<int>{{10, "低"}, {30, "紧急", {}, false}},
                             .value = read,
                             .onChanged = write}),
              segmented<int>(
                  {.options = Options<int>{{10, "十"}, {30, "三十", {}, false}}, .value = read, .onChanged = write})}));
    EXPECT_FALSE(ui.isEnabled("三十"));
    // The list has to be open before its entries can be examined.
    ui.click("优先级");
    EXPECT_FALSE(ui.isEnabled("紧急"));
    EXPECT_TRUE(ui.isEnabled("低"));
}

TEST_F(Controls, TextFromOthersIsNeverMarkup) {
    const QString text = "<b>R&D</b>";
    ui.show(row({iconButton("x"_icon, text, note("tap"))}));
    QTextDocument toolTip;
    // Qt tool tips can be read as rich text. Unescaped, this one would come back as "R&D" without
    // its tags, so equality proves that the text was escaped.
    toolTip.setHtml(ui.widget(text)->toolTip());
    EXPECT_EQ(toolTip.toPlainText(), text);
}

TEST(Icons, AreEmbeddedTintedAndSizedForTheScreen) {
    const QImage image = iconPixmap("circle-fill"_icon, 20, color::kRed, 1.5).toImage();
    // 20 logical pixels at a ratio of 1.5 make 30 device pixels.
    EXPECT_EQ(image.size(), QSize(30, 30));
    EXPECT_EQ(image.pixelColor(15, 15), color::kRed);
    // The circle does not reach the corner, which has to stay transparent and not be filled with
    // the tint.
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
}

TEST(Icons, AGlyphOfTypeStandsLevelWithTheSameCharacterInTheTextBesideIt) {
    QImage line(QSize(80, 48) * 2, QImage::Format_ARGB32_Premultiplied);
    // The drawing calls use logical units and the image holds two pixels for each, so inkMiddle
    // doubles its columns.
    line.setDevicePixelRatio(2);
    line.fill(Qt::transparent);
    QPainter painter(&line);
    drawIcon(painter, {0, 0, 16, 48}, "at"_icon, color::kText);
    drawLine(painter, {24, 0, 56, 48}, "@", type::kBody);
    painter.end();
    // The middle of the ink between the columns, in device pixels.
    const auto inkMiddle = [&line](int left, int right) {
        int top = line.height();
        int bottom = -1;
        for (int y = 0; y < line.height(); ++y) {
            for (int x = left * 2; x < right * 2; ++x) {
                // Leaves out the faint edge pixels of antialiasing, which would blur the measured
                // extent.
                if (qAlpha(line.pixel(x, y)) > 128) {
                    top = std::min(top, y);
                    bottom = y;
                }
            }
        }
        return (top + bottom) / 2.0;
    };
    EXPECT_NEAR(inkMiddle(0, 16), inkMiddle(24, 80), 1);
}

/// Runs for a field of one line and for one of several.
class Fields : public KitTest, public ::testing::WithParamInterface<int> {
protected:
    // Overwrites the hint, line count, focus and change handler in the given options. Tests find
    // the field by the hint, type without clicking first and read the edits from the log.
    TextField* open(TextFieldOptions options) {
        options.hint = "内容";
        options.maxLines = GetParam();
        options.autofocus = true;
        options.onChanged = [this](const QString& text) { log.append(text); };
        TextField* field = textField(std::move(options));
        ui.show(form({field}));
        return field;
    }
};

INSTANTIATE_TEST_SUITE_P(Lines, Fields, ::testing::Values(1, 4));

TEST_P(Fields, TheLimitCountsGraphemesAndCutsOnlyWhatWasJustPutIn) {
    TextField* field = open({.text = "末尾", .maxLength = 4});
    ui.press(Qt::Key_Home);
    // Two of four places are taken, so two of the new characters fit: the thumb and 甲. The thumb
    // with its skin tone is two code points but counts as one, and the old 末尾 is left alone.
    ui.commit("👍🏽甲乙丙");
    EXPECT_EQ(field->text(), "👍🏽甲末尾");
    EXPECT_TRUE(ui.has("4/4"));
    // The field is full, so this changes nothing and must not be reported as an edit either.
    ui.type("丁");
    EXPECT_THAT(log, ElementsAre("👍🏽甲末尾"));

    field->setText("一二三四五六");
    // Text set by the program may exceed the limit. Deleting one of six leaves five: the rest is
    // not cut down to four, since the user put nothing in.
    ui.press(Qt::Key_Backspace);
    EXPECT_EQ(field->text(), "一二三四五");
}

// A screen reader or dictation puts text in without a key: it is the user's edit as much as typing is.
TEST_P(Fields, TextPutInThroughTheAccessibleInterfaceIsAnEditWithinTheLimit) {
    TextField* field = open({.text = "末尾", .maxLength = 4});
    QAccessibleInterface* editor = QAccessible::queryAccessibleInterface(ui.widget("内容"));
    ASSERT_TRUE(editor && editor->editableTextInterface());
    // Inserted at the front with two places left: 甲乙 fit, 丙 is dropped, and the old text behind
    // them stays.
    editor->editableTextInterface()->insertText(0, "甲乙丙");
    ui.settle();
    EXPECT_EQ(field->text(), "甲乙末尾");
    EXPECT_TRUE(ui.has("4/4"));

    editor->setText(QAccessible::Value, "前");
    ui.settle();
    EXPECT_THAT(log, ElementsAre("甲乙末尾", "前"));
    // Unlike the two edits before it, this must not reach onChanged.
    field->setText("程序所写");
    EXPECT_THAT(log, ElementsAre("甲乙末尾", "前"));
}

// Most emoji share their first half with others: what is cut is still whole characters, and only the new ones.
TEST_P(Fields, TheLimitCutsWholeCharactersOfTextPutInBeforeALikeOne) {
    TextField* field = open({.text = "\U0001F600", .maxLength = 1});
    QAccessibleInterface* editor = QAccessible::queryAccessibleInterface(ui.widget("内容"));
    ASSERT_TRUE(editor && editor->editableTextInterface());
    // In UTF-16 both emoji begin with the same unit, D83D. A cut placed by comparing units could
    // leave half of each; the old emoji must survive whole and the new one go.
    editor->editableTextInterface()->insertText(0, "\U0001F601");
    ui.settle();
    EXPECT_EQ(field->text(), QString::fromUtf8("\U0001F600"));

    // A flag is two characters of one kind.
    field->setText("\U0001F1E8\U0001F1F3");
    // Both flags start with U+1F1E8, so whole code points can be mismatched as well. A flag counts
    // as one character, which means the field is already full.
    editor->editableTextInterface()->insertText(0, "\U0001F1E8\U0001F1E6");
    ui.settle();
    EXPECT_EQ(field->text(), QString::fromUtf8("\U0001F1E8\U0001F1F3"));
}

TEST_P(Fields, ACompositionIsNeitherCutNorSubmittedNorDisturbedBySync) {
    TextField* field = open({.maxLength = 2, .onSubmit = note("submit")});
    // Seven letters exceed the limit of two, but they are provisional: the limit applies once the
    // text is committed. Neither setText() nor a sync may end the composition.
    ui.compose("nihaoma");
    field->setText({});
    sync();
    EXPECT_TRUE(field->isComposing());
    // Return is tried in the one-line field, where it would otherwise submit; the log below shows
    // that it did not.
    if (GetParam() == 1) {
        ui.press(Qt::Key_Return);
    }
    ui.commit("你好吗");
    EXPECT_THAT(log, ElementsAre("你好"));
    ui.press(Qt::Key_Return);
    // After the commit Return submits a field of one line, while in a field of several lines it
    // does not.
    EXPECT_EQ(log.contains("submit"), GetParam() == 1);
}

TEST_P(Fields, ReportsEachTapOnceAlsoOnItsPadding) {
    open({.onTap = note("tap")});
    ui.click("内容");
    // Six pixels above the editor's rectangle, so the click lands on the padding around the text.
    ui.clickAt(ui.rectOf("内容").topLeft() + QPoint(20, -6));
    EXPECT_THAT(log, ElementsAre("tap", "tap"));
}

TEST_P(Fields, KeepsOnlyDigitsAndClears) {
    open({.digitsOnly = true, .clearable = true});
    ui.commit("138 00a1");
    ui.click("清除");
    // The filtered text arrives as one change, without its space and letter. Clearing is reported
    // too, and the button goes away with the text.
    EXPECT_THAT(log, ElementsAre("138001", ""));
    EXPECT_FALSE(ui.has("清除"));
}

TEST_P(Fields, TheEditMenuActsOnTheSelection) {
    TextField* field = open({.text = "选中的字"});
    field->selectAll();
    // Opening the menu must keep the selection, or there would be nothing to cut; afterwards the
    // focus has to be back in the field.
    ui.rightClick("内容");
    ui.click("剪切");
    EXPECT_EQ(QApplication::clipboard()->text(), "选中的字");
    EXPECT_EQ(field->text(), "");
    EXPECT_TRUE(ui.hasFocus("内容"));
}

TEST_F(Controls, APrefixStandsBeforeTheTextAndIsNoPartOfIt) {
    TextField* field = textField({.label = "金额", .autofocus = true, .prefix = "¥ "});
    ui.show(form({field}));
    ui.commit("12.5");
    // The sign is a separate text beside the editor, so code reading the amount does not have to
    // strip it.
    EXPECT_EQ(field->text(), "12.5");
    const QRect sign = ui.rectOf("¥ ");
    const QRect editor = ui.rectOf("金额");
    EXPECT_LE(sign.right(), editor.left());
    EXPECT_NEAR(sign.center().y(), editor.center().y(), 1);
}

TEST_F(Controls, AFieldGrowsWithItsLinesUpToItsLimit) {
    ui.show(form({textField({.hint = "说明", .minLines = 2, .maxLines = 4})}));
    // The empty field is already two lines high because of minLines, so half its height is one
    // line.
    const int line = ui.rectOf("说明").height() / 2;
    ui.fill("说明", "1\n2\n3");
    EXPECT_EQ(ui.rectOf("说明").height(), 3 * line);
    // Brings the text to six lines, but the height stops at the limit of four.
    ui.type("\n4\n5\n6");
    EXPECT_EQ(ui.rectOf("说明").height(), 4 * line);
}

} // namespace
} // namespace quorvia::testing
