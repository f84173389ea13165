/*
 * Checks how pictures are fetched, cached, decoded and painted by the avatar, the cached image and
 * the painted rows. A test puts a picture on the test server, shows widgets that point to it, and
 * waits until the pixels they paint have the expected plain colour. Retries and animation frames
 * follow the fake clock, so a test moves it to the exact moment it wants. The last test takes
 * screenshots of a whole sign-in form built from these components.
 */
#include "base/files.h"
#include "core/media/kiv_media_cache.h"
#include "shared/components/diagnostics/windows_diagnostics_button.h"
#include "shared/components/form/kiv_primary_button.h"
#include "shared/components/form/kiv_text_field.h"
#include "shared/components/form/login_header.h"
#include "shared/components/image/kiv_cached_image.h"
#include "shared/components/image/kiv_media_image_provider.h"
#include "shared/components/image/kiv_safe_avatar.h"
#include "shared/components/kit/kit.h"
#include "standin/services/media.h"
#include "support/environment.h"
#include "support/fake_clock.h"
#include "support/standin/test_server.h"
#include "support/ui/ui_driver.h"
#include "support/waiting.h"

#include <QBuffer>
#include <QImageWriter>

#include <gtest/gtest.h>

namespace quorvia::testing {
namespace {

const QString kRetry = "网络较弱，点击重试";

QByteArray encoded(QColor color, QSize size = {64, 64}, const char* format = "png",
                   QImageIOHandler::Transformations turn = QImageIOHandler::TransformationNone) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QBuffer buffer;
    // The writer opens the buffer itself, as it is not open yet.
    QImageWriter writer(&buffer, format);
    writer.setTransformation(turn);
    writer.write(image);
    return buffer.data();
}

class Images : public ::testing::Test {
protected:
    // The caches are shared by the whole process, so the next test would otherwise start with this
    // one's pictures.
    ~Images() override { forgetMemory(); }

    // Drops only what is held in memory, as a restart does. Downloads on disk stay, which the
    // offline test relies on.
    static void forgetMemory() {
        KivMediaImageProvider::clearCache();
        KivMediaCache::reset();
    }

    // Serving the same path again replaces its content, which lets a missing or broken picture
    // turn good in the middle of a test.
    QString serve(const QString& path, const QByteArray& content) {
        server.family<standin::Media>().storeAt(path, content);
        return server.url(path);
    }

    /// Shows the widgets in a row, inside a view that the test can sync.
    void show(const ui::Items& widgets) {
        view = new ui::View;
        view->setBody(ui::row(widgets));
        ui.show(view);
    }

    // Renders the widget and reads the pixel in the middle, so the checks see what is painted and
    // not what is merely loaded.
    static QColor colorOf(QWidget* widget) { return colorAt(widget, widget->rect().center()); }
    static QColor colorAt(QWidget* widget, QPoint point) { return widget->grab().toImage().pixelColor(point); }
    static void waitForColor(QWidget* widget, QColor color) {
        waitUntil([&] { return colorOf(widget) == color; });
    }

    FakeClock clock;
    TestServer server;
    UiDriver ui;
    ui::View* view = nullptr;
};

TEST_F(Images, OneUrlIsFetchedOnceAndShowsOfflineAfterARestart) {
    const QString url = serve("/media/a.jpg", encoded(Qt::red));
    // The second round runs with the server stopped and the memory caches empty, so its picture
    // can only come from disk.
    for (const bool online : {true, false}) {
        auto* avatar = new KivSafeAvatar({.url = url});
        auto* image = new KivCachedImage({.url = url, .width = 120, .height = 80});
        show({avatar, image});
        waitForColor(avatar, Qt::red);
        waitForColor(image, Qt::red);
        EXPECT_NE(colorAt(avatar, {1, 1}), QColor(Qt::red)) << "an avatar is round";
        if (online) {
            server.listener().stop();
            forgetMemory();
        }
    }
    // One request serves the avatar, the image and both rounds.
    EXPECT_EQ(server.count("/media/a.jpg"), 1);
}

TEST_F(Images, AnAvatarFallsBackToItsPreviewAndThenItsIcon) {
    const QString missing = server.url("/media/missing.png");
    auto* preview = new KivSafeAvatar({.url = missing, .previewBytes = encoded(Qt::blue)});
    // These preview bytes are no image, so this avatar has to go one step further, to its icon on
    // the yellow background.
    auto* icon = new KivSafeAvatar({.url = missing, .previewBytes = QByteArray("junk"), .backgroundColor = Qt::yellow});
    show({preview, icon});

    // Only after the failure is recorded do the colours show the fallback, and not a state while
    // loading.
    waitUntil([&] { return KivMediaImageProvider{missing}.failedRecently(); });
    waitForColor(preview, Qt::blue);
    // A point near the left edge, as the icon is drawn in the middle.
    EXPECT_EQ(colorAt(icon, {3, 20}), QColor(Qt::yellow));

    // A new avatar with the same address stands for a rebuild. It is painted and given a second of
    // the clock, and must not ask the server again.
    show({new KivSafeAvatar({.url = missing})});
    view->grab();
    clock.advanceUntil([&, end = clock.elapsed() + 1s] { return clock.elapsed() >= end; });
    EXPECT_EQ(server.count("/media/missing.png"), 1) << "a missing picture is not asked for at every rebuild";
}

TEST_F(Images, AFailedImageRetriesThreeTimesAndThenOnATap) {
    const QString path = "/media/late.png";
    auto* image = new KivCachedImage({.url = server.url(path), .width = 180, .height = 120});
    show({image});
    ASSERT_TRUE(ui.sees(kRetry));

    // The first request was made when the image was shown.
    qsizetype requests = 1;
    for (const auto delay : {5s, 15s, 30s}) {
        // One millisecond before the delay is over the retry label still stands; the last
        // millisecond sets off the request. The count thus goes from 1 to 2, 3 and 4.
        clock.advance(delay - 1ms);
        EXPECT_TRUE(ui.has(kRetry));
        clock.advance(1ms);
        ++requests;
        waitUntil([&] { return server.count(path) == requests; });
        // The clock may move on only once this attempt has failed too, since the next delay
        // follows that failure.
        ASSERT_TRUE(ui.sees(kRetry));
    }
    clock.advance(10min);

    serve(path, encoded(Qt::green));
    ui.click(kRetry);
    waitForColor(image, Qt::green);
    // The first request, three retries and the tap make 5. A further retry during the ten minutes
    // would have made it more.
    EXPECT_EQ(server.count(path), 5);
    EXPECT_FALSE(ui.has(kRetry));
}

TEST_F(Images, ATapReplacesADownloadThatHeldNoImage) {
    // The download itself succeeds, but holds a page instead of a picture. The tap must fetch
    // again and not decode the stored bytes once more.
    auto* image =
        new KivCachedImage({.url = serve("/media/a.png", "<html>Sign in</html>"), .width = 180, .height = 120});
    show({image});
    ASSERT_TRUE(ui.sees(kRetry));

    serve("/media/a.png", encoded(Qt::green));
    ui.click(kRetry);
    waitForColor(image, Qt::green);
}

TEST_F(Images, AnOlderLoadNeverReplacesANewerOne) {
    // Requests for this path get no answer until `release`, so the older load ends after the newer
    // one.
    standin::Script& slow = server.script("/media/old.png").hold();
    QString url = serve("/media/old.png", encoded(Qt::red));
    // The address is read through the function at each sync, so a test changes it by assigning
    // `url` and calling `requestSync`.
    auto* image = new KivCachedImage({.url = [&] { return url; }, .width = 100, .height = 100});
    show({image});
    // The old request must be on its way before the address changes, or there would be no late
    // answer to ignore.
    waitUntil([&] { return slow.waiting() == 1; });

    url = serve("/media/new.png", encoded(Qt::green));
    view->requestSync();
    waitForColor(image, Qt::green);
    slow.release();
    // Waits until the old picture has really arrived and had its chance to be shown; checking
    // earlier would prove nothing.
    await(KivMediaCache::download(server.url("/media/old.png")));
    settle();

    EXPECT_EQ(colorOf(image), QColor(Qt::green));
}

TEST_F(Images, AFailedUrlDoesNotShowThePictureOfTheOneBefore) {
    QString url = serve("/media/old.png", encoded(Qt::red));
    auto* image = new KivCachedImage({.url = [&] { return url; }, .width = 100, .height = 100});
    show({image});
    waitForColor(image, Qt::red);

    url = server.url("/media/gone.png");
    view->requestSync();

    EXPECT_TRUE(ui.sees(kRetry));
    // The retry label alone is not enough: the red picture must be gone from the widget as well.
    EXPECT_EQ(image->picture(), nullptr);
}

TEST_F(Images, ALocalFileIsPreferredAndFollowedWhenItChanges) {
    const CachedImageOptions options{
        .url = serve("/media/a.png", encoded(Qt::red)), .localPath = testPath("a.png"), .width = 100, .height = 100};
    const auto expectShown = [&](QColor color) {
        // Each check builds a new widget, which has to look for the local file afresh.
        auto* image = new KivCachedImage(options);
        show({image});
        waitForColor(image, color);
    };

    writeFileAtomically(testPath("a.png"), encoded(Qt::blue));
    expectShown(Qt::blue);
    // As long as the local file is there, the server is not asked at all.
    EXPECT_EQ(server.count("/media/a.png"), 0);

    QFile::remove(testPath("a.png"));
    expectShown(Qt::red);
}

TEST_F(Images, AreDecodedUprightAndNoLargerThanNeeded) {
    // Turned by 90 degrees, the picture is 400 wide and 800 high when upright, and the sizes below
    // start from that.
    const QByteArray turned = encoded(Qt::red, {800, 400}, "jpeg", QImageIOHandler::TransformationRotate90);
    // To cover 100x100, the larger scale counts, 100/400, which gives 100x200. To be contained in
    // 100x50, the smaller one counts, 50/800, which gives 25x50. A target larger than the picture
    // does not enlarge it, and no target keeps its full size.
    const std::pair<DecodeTarget, QSize> cases[] = {
        {{{100, 100}, ImageFit::cover}, {100, 200}},
        {{{100, 50}, ImageFit::contain}, {25, 50}},
        {{{2000, 2000}, ImageFit::cover}, {400, 800}},
        {{}, {400, 800}},
    };
    for (const auto& [target, size] : cases) {
        EXPECT_EQ(await(Picture::decode(turned, target))->frame().size(), size);
    }
}

TEST_F(Images, AnAnimationPlaysRoundAndRound) {
    const QByteArray redThenBlue = QByteArray::fromHex("474946383961 0100 0100 800000 ff0000 0000ff"
                                                       "21f904000a000000 2c000000000100010000 02024401 00"
                                                       "21f904000a000000 2c000000000100010000 02024c01 00 3b");
    auto* image = new KivCachedImage({.url = serve("/media/a.png", redThenBlue), .width = 50, .height = 50});
    show({image});
    waitForColor(image, Qt::red);

    // The second step returns to red, which shows that the animation starts over after its last
    // frame.
    for (const Qt::GlobalColor next : {Qt::blue, Qt::red, Qt::blue}) {
        clock.advance(100ms);
        EXPECT_EQ(colorOf(image), QColor(next));
    }
}

TEST_F(Images, PaintedRowsShowAvatarsAndRetryImages) {
    const QString avatarUrl = serve("/media/avatar.png", encoded(Qt::red));
    // Nothing is served here yet, so the photo fails first and its row offers a retry.
    const QString photoUrl = server.url("/media/photo.png");
    int opened = 0;
    const auto layout = [&](ui::RowLayout& row) {
        row.setHeight(120);
        row.paint({0, 0, 40, 40}, avatarPainter({.url = avatarUrl}, row.repainter()));
        addCachedImage(row, {100, 0, 180, 120}, {.url = photoUrl}, "图片", {.onTap = [&] { ++opened; }});
    };
    auto* list = ui.show(ui::paintedList({}));
    list->setRows({{"row", layout}});
    // Both points are the middles of their pictures: (20, 20) in the avatar's 40x40, and (190, 60)
    // below in the photo, which starts at 100 and is 180x120.
    waitUntil([&] { return colorAt(list, {20, 20}) == Qt::red && KivMediaImageProvider{photoUrl}.failedRecently(); });
    settle();

    serve("/media/photo.png", encoded(Qt::green));
    // On a failed image a tap means retry, so `opened` must stay 0; only the tap after the photo
    // has loaded opens it.
    ui.click("图片");
    ui.clickAt({600, 600});
    waitUntil([&] { return colorAt(list, {190, 60}) == Qt::green; });
    EXPECT_EQ(opened, 0);
    ui.click("图片");
    EXPECT_EQ(opened, 1);
}

using ComponentScreens = Images;

TEST_F(ComponentScreens, ASignInForm) {
    int submitted = 0;
    bool busy = false;
    auto* photo = new KivCachedImage(
        {.url = serve("/media/photo.png", encoded(ui::color::kBlue)), .width = 180, .height = 120, .cornerRadius = 6});
    // Never released, so this image is still loading in the screenshots, next to a loaded and a
    // failed one.
    server.script("/media/slow.png").hold();
    auto* page = new ui::Page;
    page->setBody(ui::column({
        new LoginHeader({.title = u"欢迎登录 Quorvia"_s, .actionLabel = u"注册"_s, .onAction = [] {}}),
        ui::form({
            new KivTextField({.hintText = u"请输入密码"_s, .icon = "lock"_icon, .obscureText = true}),
            new KivPrimaryButton({.label = u"登录"_s,
                                  .busy = [&] { return busy; },
                                  .onPressed =
                                      [&] {
                                          ++submitted;
                                          // The button reads `busy` through its function, so the
                                          // first press already blocks the second.
                                          busy = true;
                                      }}),
            new KivPrimaryButton({.label = u"下一步"_s}),
            ui::row({new KivSafeAvatar({.radius = 28}), photo,
                     new KivCachedImage({.url = server.url("/media/slow.png"), .width = 140, .height = 120}),
                     new KivCachedImage({.url = server.url("/media/gone.png"), .width = 180, .height = 120})}),
            new WindowsDiagnosticsButton,
        }),
    }));
    ui.show(page);
    ui.fill("请输入密码", "secret");
    // The photo and the failed image must have settled before the screenshot, or it would differ
    // from run to run.
    waitForColor(photo, ui::color::kBlue);
    ASSERT_TRUE(ui.sees(kRetry));
    ui.shoot("components/sign_in_form");

    ui.clickAt({640, 100});
    EXPECT_FALSE(ui.hasFocus("请输入密码"));
    ui.click("请输入密码");
    ASSERT_TRUE(ui.hasFocus("请输入密码"));
    // Taken before the first click, so that the second one hits the same place whatever the busy
    // button shows.
    const QPoint button = ui.rectOf("登录").center();
    ui.clickAt(button);
    EXPECT_FALSE(ui.hasFocus("请输入密码")) << "a click on a control is a click outside the field too";
    ui.clickAt(button);
    EXPECT_EQ(submitted, 1) << "a busy button takes no presses";
    // This button was given no `onPressed`, which disables it.
    EXPECT_FALSE(ui.isEnabled("下一步"));
    ui.shoot("components/sign_in_form_busy");
}

} // namespace
} // namespace quorvia::testing
