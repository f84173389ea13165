/*
 * Drives the date, time, picture and save-path pickers and checks what their pending results
 * resolve to. A test starts a pick, then clicks the dialog's visible texts or, for pictures,
 * queues the chosen files beforehand, and awaits the result last.
 */
#include "shared/kit/kit_test.h"
#include "support/environment.h"

#include <QFileDialog>
#include <QImageWriter>
#include <QPushButton>

namespace quorvia::testing {
namespace {

using namespace ui;
using Pickers = KitTest;

// JPEG keeps the turn as metadata beside the unturned pixels, so a reader that ignores it sees the
// picture lying on its side.
QString writePicture(const QString& name, QSize size, QColor fill, QImageIOHandler::Transformations turn = {}) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(fill);
    QImageWriter writer(testPath(name));
    writer.setTransformation(turn);
    EXPECT_TRUE(writer.write(image));
    return testPath(name);
}

TEST_F(Pickers, ADateOpensOnTheNearestAllowedAndChangesOnlyWhenConfirmed) {
    Page* home = ui.show(page("主页"));
    // The initial date lies before the first allowed one, so the dialog is expected to open on 16
    // June 2026.
    const DatePickerOptions options{.initial = {2020, 1, 1}, .first = {2026, 6, 16}, .last = {2026, 8, 3}};
    const auto cancelled = pickDate(home, options);
    EXPECT_TRUE(ui.isChecked("2026年6月16日"));
    EXPECT_FALSE(ui.isEnabled("2026年6月15日"));
    EXPECT_FALSE(ui.isEnabled("上个月"));
    ui.click("2026年6月20日");
    ui.click("取消");
    EXPECT_EQ(await(cancelled), std::nullopt);

    const auto date = pickDate(home, options);
    // A year past June 2026 is beyond the last date, so the click has to stop at August 2026.
    ui.click("下一年");
    EXPECT_FALSE(ui.isEnabled("2026年8月4日"));
    ui.click("2026年8月3日");
    ui.click("确定");
    EXPECT_EQ(await(date), QDate(2026, 8, 3));

    const auto time = pickTime(home, {9, 30});
    // Clicking a minute leaves the hour at 9.
    ui.click("07分");
    ui.click("确定");
    EXPECT_EQ(await(time), QTime(9, 7));
}

TEST_F(Pickers, PicturesAreTurnedUprightScaledAndLimited) {
    // Upright, 400x200 becomes 200x400, and a width of 100 then makes it 100x200. The 40 wide
    // picture is not enlarged, and the limit of 2 drops the third path.
    ui.files().willChoose({writePicture("turned.jpg", {400, 200}, Qt::red, QImageIOHandler::TransformationRotate90),
                           writePicture("clear.png", {40, 20}, Qt::transparent), testPath("beyond the limit")});
    const QStringList paths = await(pickImages(nullptr, {.maxWidth = 100, .limit = 2}));
    ASSERT_EQ(paths.size(), 2);
    EXPECT_EQ(QFileInfo(paths[0]).fileName(), "turned.jpg");
    EXPECT_EQ(QImage(paths[0]).size(), QSize(100, 200));
    EXPECT_EQ(QImage(paths[1]).size(), QSize(40, 20));
    EXPECT_EQ(QImage(paths[1]).pixelColor(0, 0).alpha(), 0);
}

TEST_F(Pickers, APictureIsLeftAloneWithoutASizeAndFailsClearlyWhenUnreadable) {
    EXPECT_EQ(await(pickImage(nullptr)), std::nullopt);
    ui.files().willChoose({testPath("missing.png")});
    // Without a size the path comes back unread, so even a missing file succeeds.
    EXPECT_EQ(await(pickImage(nullptr)), testPath("missing.png"));
    ui.files().willChoose({testPath("missing.png")});
    EXPECT_EQ(awaitFailure(pickImage(nullptr, {.maxWidth = 100})).message(), "无法读取所选图片");
}

TEST_F(Pickers, TheSystemDialogDoesNotBlockAndTakesNoFolderFromTheName) {
    Page* home = ui.show(page("主页"));
    FilePicker::install(nullptr);
    const auto path = pickSavePath(home, {.suggestedName = "..\\../报告", .extensions = {"zip"}});
    auto* dialog = ui.window().findChild<QFileDialog*>();
    ASSERT_TRUE(dialog && !path.isDone());
    // Qt's own dialog speaks the product's language.
    QStringList buttons;
    for (const QAbstractButton* button : dialog->findChildren<QPushButton*>()) {
        buttons.append(button->text());
    }
    EXPECT_THAT(buttons, ::testing::Contains("取消"));
    dialog->setDirectory(testPath({}));
    // QFileDialog keeps accept protected, so the call goes through its public declaration in
    // QDialog.
    static_cast<QDialog*>(dialog)->accept();
    EXPECT_EQ(await(path), testPath("报告.zip"));
}

} // namespace
} // namespace quorvia::testing
