#include "base/files.h"
#include "features/discovery/ui/enterprise/edit_enterprise_info_page.h"
#include "features/discovery/ui/enterprise/enterprise_info_page.h"
#include "shared/components/image/kiv_cached_image.h"
#include "standin/chat/media/samples.h"
#include "support/auth/auth_fixture.h"
#include "support/environment.h"
#include "support/printers.h"
#include "support/ui/ui_driver.h"

#include <QUrl>

#include <algorithm>

namespace quorvia::testing {
namespace {

namespace samples = standin::chat::samples;

const QString kUpload = "/sys/upload.tio_x";

class EnterpriseScreens : public AuthTest {
protected:
    EnterpriseScreens() { window.signIn(me); }

    // Writes the bytes to the test's directory and returns the full path, ready to be handed to
    // the file chooser or used as a picture reference.
    static QString newFile(const QString& name, const QByteArray& bytes) {
        writeFileAtomically(testPath(name), bytes);
        return testPath(name);
    }

    UiDriver ui;
};

TEST_F(EnterpriseScreens, AManagerSavesTheProfileAndViewsIt) {
    ui.push(new EditEnterpriseInfoPage(state()));
    // Both buttons have to turn away a file that does not decode as a picture at the moment it is
    // chosen, so nothing unreadable is left for the save to upload.
    for (const QString& button : {"更换企业标志", "上传图片"}) {
        ui.files().willChoose({newFile("broken.png", "not a picture")});
        ui.click(button);
        EXPECT_TRUE(ui.seesMessage("无法读取所选图片")) << button.toStdString();
    }
    EXPECT_TRUE(ui.sees("暂无企业图片"));
    ui.fill("企业名称", " 远山数据 ");
    // A blank introduction may be saved. The view then shows its standard sentence, which is
    // checked further down.
    ui.fill("企业介绍", " ");
    ui.files().willChoose({newFile("logo.png", samples::emblem(1))});
    ui.click("更换企业标志");
    ui.files().willChoose({newFile("a.png", samples::landscape(1)), newFile("b.png", samples::chart(1))});
    ui.click("上传图片");
    waitUntil([&] { return ui.count("移除图片") == 2; });
    ui.shoot("enterprise/editor");
    // Removes the second of the two pictures before saving, so one picture and the logo remain to
    // be uploaded.
    ui.click(Target("移除图片").nth(1));

    server.script(kUpload).reply(Reply::fail("空间不足"));
    ui.click("保存");
    EXPECT_TRUE(ui.seesMessage("空间不足"));
    EXPECT_NE(state().enterprise()->name, "远山数据");

    ui.click("保存");
    EXPECT_TRUE(ui.seesMessage("企业信息已保存"));
    EXPECT_TRUE(ui.seesNo("编辑企业信息"));
    // The refused upload ended the first save after one request. The second save sent the logo and
    // the remaining picture: 1 + 2 = 3.
    EXPECT_EQ(server.count(kUpload), 3);
    EXPECT_EQ(server.world().enterprise().name, "远山数据");
    EXPECT_EQ(state().enterprise()->imageUrls.size(), 1);

    auto* page = new EnterpriseInfoPage(state());
    ui.push(page);
    EXPECT_TRUE(ui.sees("远山数据"));
    EXPECT_TRUE(ui.sees("该企业已提交企业信息，成为Quorvia企业用户。"));
    // Pictures load after the page is up, so this waits until at least one image widget holds a
    // picture before the screenshot is taken.
    waitUntil([page] {
        return std::ranges::any_of(page->findChildren<QWidget*>(), [](const QWidget* widget) {
            const auto* image = dynamic_cast<const KivCachedImage*>(widget);
            return image && image->picture();
        });
    });
    ui.shoot("enterprise/info");
}

TEST_F(EnterpriseScreens, AReferenceFromTheServerNeverNamesALocalFile) {
    const QString secret = newFile("secret.png", samples::chart(2));
    await(state().updateEnterpriseInfo(
        state().enterprise()->copyWith({.name = "云岚", .logoUrl = secret, .imageUrls = {secret}})));
    // A path that exists on this computer but came in as a reference gives no local file to show.
    EXPECT_EQ(EnterprisePicture{secret}.source(state()).localPath, "");

    ui.push(new EditEnterpriseInfoPage(state()));
    ui.click("保存");
    EXPECT_TRUE(ui.seesMessage("企业信息已保存"));
    // The references count as already stored: saving the untouched form uploads nothing and sends
    // them back unchanged.
    EXPECT_EQ(server.count(kUpload), 0);
    EXPECT_EQ(state().enterprise()->imageUrls, QStringList{secret});
}

TEST_F(EnterpriseScreens, APictureAtAnAddressOfAnotherSchemeIsNotFetched) {
    const QString address = QUrl::fromLocalFile(newFile("secret.png", samples::chart(2))).toString();
    await(state().updateEnterpriseInfo(
        state().enterprise()->copyWith({.name = "云岚", .logoUrl = address, .imageUrls = {address}})));
    auto* page = new EnterpriseInfoPage(state());
    ui.push(page);
    EXPECT_TRUE(ui.sees("云岚"));
    // Gives a download time to start and finish. Without it, the missing picture would only show
    // that it was too early to look.
    clock.advance(1s);
    EXPECT_TRUE(std::ranges::none_of(page->findChildren<QWidget*>(), [](const QWidget* widget) {
        const auto* image = dynamic_cast<const KivCachedImage*>(widget);
        return image && image->picture();
    }));
    EXPECT_THAT(log.events("image_download_failed"), ::testing::IsEmpty()) << "nothing was asked for";
}

TEST_F(EnterpriseScreens, ASaveStopsOnceAnotherUserHasSignedIn) {
    // The second account is privileged as well, so a save that went on after the switch would not
    // be stopped for lack of rights.
    const standin::Account& manager = server.world().addAccount(
        {.nick = "周岚", .loginName = "zhoulan", .password = "secret-2", .phone = "13800000002", .privileged = true});
    const QString name = server.world().enterprise().name;
    ui.push(new EditEnterpriseInfoPage(state()));
    ui.fill("企业名称", "远山数据");
    ui.files().willChoose({newFile("a.png", samples::emblem(1)), newFile("b.png", samples::landscape(1))});
    ui.click("上传图片");
    // Keeps the first of two uploads unanswered, so that the user can change while the save is
    // halfway through.
    standin::Script& upload = server.script(kUpload).hold();
    ui.click("保存");
    waitUntil([&] { return upload.waiting() == 1; });

    await(state().logout());
    await(inTime(state().login(manager.loginName, manager.password)));
    upload.release();
    // Saving ends either way: the editor closes, or its button comes back.
    clock.advanceUntil([&] { return !ui.has("编辑企业信息") || ui.isEnabled("保存"); });
    EXPECT_EQ(server.count(kUpload), 1) << "the second picture is not sent in the manager's name";
    EXPECT_EQ(server.count("/collaboration/profileUpdate.tio_x"), 0);
    // The profile update was not sent either, so the name on the server is still the one read
    // before the edit.
    EXPECT_EQ(server.world().enterprise().name, name);
}

} // namespace
} // namespace quorvia::testing
