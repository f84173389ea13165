#include "features/mine/ui/profile/real_name_status.h"
#include "mine_fixture.h"
#include "standin/account/profiles.h"
#include "support/environment.h"

namespace quorvia::testing {
namespace {

class ProfileScreens : public MineTest {
protected:
    // The certification switch is turned on before the tab is shown, so the pages start out with
    // the identity form enabled.
    void openProfile() {
        turn("isOpenCertification", true);
        showTab();
        ui.click("个人资料");
    }

    // Writes a picture of one colour and names it after that colour, so Qt::red ("#ff0000") gives
    // ff0000.png and two colours never share a file. The choice is queued before the click,
    // because the click is what opens the dialog. ASSERT_TRUE needs a void function and leaves
    // this helper alone, not the calling test.
    void choosePicture(const QString& opener, QColor color) {
        QImage picture(800, 800, QImage::Format_RGB32);
        picture.fill(color);
        const QString path = testPath(color.name().mid(1) + ".png");
        ASSERT_TRUE(picture.save(path));
        ui.files().willChoose({path});
        ui.click(opener);
    }

    // The grab is in device pixels but rectOf() is in logical ones, hence the factor: at a ratio
    // of 2 the centre (50, 40) is read at (100, 80). The tolerance of 16 absorbs scaling, while
    // red and blue are 255 + 255 = 510 apart.
    [[nodiscard]] bool avatarIs(QColor color) {
        const QImage picture = ui.window().grab().toImage();
        const QColor shown = picture.pixelColor(ui.rectOf("更换头像").center() * picture.devicePixelRatio());
        return std::abs(shown.red() - color.red()) + std::abs(shown.blue() - color.blue()) < 16;
    }
};

TEST_F(ProfileScreens, ChangesTheAvatarAndRollsBackAFailedChange) {
    openProfile();
    // Holding the reply keeps the upload pending, so the disabled button can be observed before
    // the refusal is let through.
    standin::Script& refusal = server.script("/user/updateAvatar.tio_x").reply(Reply::fail("头像审核未通过")).hold();
    choosePicture("更换头像", Qt::red);
    waitUntil([&refusal] { return refusal.waiting() == 1; });
    EXPECT_FALSE(ui.isEnabled("更换头像"));
    ui.shoot("mine/profile_uploading");
    refusal.release();
    EXPECT_TRUE(ui.seesMessage("头像审核未通过"));
    ui.settle();
    EXPECT_FALSE(avatarIs(Qt::red));

    choosePicture("更换头像", Qt::blue);
    EXPECT_TRUE(ui.seesMessage("头像已更新"));
    // The message may come before the new picture is painted, so the pixels are polled.
    waitUntil([this] { return avatarIs(Qt::blue); });
    EXPECT_EQ(state().session()->avatar, me.avatar);
    ui.shoot("mine/profile");
}

TEST_F(ProfileScreens, SavesOnlyANicknameThatDiffers) {
    openProfile();
    // The first entry trims to the current nickname and the second to nothing, so neither is sent.
    // The third trims to a new name and makes the single request counted below.
    for (const QString nickname : {" 林晓 ", "  ", " 林小晓 "}) {
        ui.click("昵称");
        ui.fill("请输入昵称", nickname);
        ui.click("保存");
    }
    EXPECT_TRUE(ui.seesMessage("昵称已更新"));
    EXPECT_EQ(server.count("/user/updateNick.tio_x"), 1);
    EXPECT_EQ(me.nick, "林小晓");
    ui.back();
    EXPECT_TRUE(ui.sees("林小晓"));
}

TEST_F(ProfileScreens, SubmitsTheIdentityAndKeepsTheFormAfterARefusal) {
    openProfile();
    ui.click("实名认证");
    EXPECT_TRUE(ui.sees("未提交实名认证"));
    ui.fill("真实姓名", " 林晓 ");
    ui.fill("身份证号码", "123");
    choosePicture("身份证正面", Qt::red);
    ui.shoot("mine/real_name");
    ui.click("提交审核");
    // Completeness is checked before the number's format: "123" draws no complaint until both
    // pictures are there.
    EXPECT_TRUE(ui.seesMessage("请完整填写姓名、身份证号并选择正反面照片"));

    choosePicture("身份证反面", Qt::blue);
    ui.click("提交审核");
    EXPECT_TRUE(ui.seesMessage("身份证号格式不正确"));
    // Only the number is filled in again, so the submission succeeds only if the name and both
    // pictures outlived the refusal.
    ui.fill("身份证号码", "11010119900307001X");
    ui.click("提交审核");
    EXPECT_TRUE(ui.seesMessage("已提交，等待后台审核"));
    EXPECT_TRUE(ui.sees("实名审核中"));
    EXPECT_FALSE(ui.has("提交审核"));
    EXPECT_EQ(server.family<standin::Profiles>().identities.at(me.id).name, "林晓");
}

TEST(RealNameStatusReader, ReadsTheSwitchTheStatusAndTheMessage) {
    // The switch counts as on for 1, "1.0", true and " TRUE ", and as off for 2, "yes" or no
    // value. A missing status means nothing was submitted. A rejection shows its trimmed message,
    // except that the text "null" gives way to the default wording.
    const struct {
        QByteArray reply;
        QString text;
        bool acceptsSubmission;
    } cases[] = {
        {R"({"isOpenCertification": 1})", "未提交实名认证", true},
        {R"({"isOpenCertification": "1.0", "status": "-1", "msg": "null"})", "实名审核未通过，请重新提交", true},
        {R"({"isOpenCertification": " TRUE ", "status": 1})", "实名认证已通过", false},
        {R"({"isOpenCertification": true, "status": -1, "msg": " 照片模糊 "})", "照片模糊", true},
        {R"({"isOpenCertification": 2, "status": -1})", kRealNameDisabledText, false},
        {R"({"isOpenCertification": "yes"})", kRealNameDisabledText, false},
        {"{}", kRealNameDisabledText, false},
    };
    for (const auto& [reply, text, acceptsSubmission] : cases) {
        const RealNameStatus status = RealNameStatus::fromJson(Json::parse(reply).value());
        EXPECT_EQ(status.text, text) << reply.constData();
        EXPECT_EQ(status.acceptsSubmission(), acceptsSubmission) << reply.constData();
    }
}

} // namespace
} // namespace quorvia::testing
