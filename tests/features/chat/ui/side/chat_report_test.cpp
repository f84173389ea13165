#include "features/chat/ui/side/chat_report_page.h"
#include "side_fixture.h"

namespace quorvia::testing {
namespace {

using standin::Reply;

using ChatReportScreens = SideScreens;

TEST_F(ChatReportScreens, ReportsAGroupWithEvidenceAndKeepsTheFormWhenAnUploadFails) {
    app.start();
    // Keeps the pending result of the page, which is awaited at the end to see that a successful
    // report closes it with `true`.
    const auto closed =
        ui.push<bool>(new ChatReportPage(*app.controller, app.chatWith(standin::toGroup(team.id))), "chat_report");
    EXPECT_TRUE(ui.sees("举报群聊"));
    EXPECT_TRUE(ui.sees("举报对象：产品组"));
    ui.fill("举报理由", "   ");
    ui.click("提交举报");
    EXPECT_TRUE(ui.sees("请输入举报理由"));

    ui.click("诈骗欺诈");
    ui.fill("举报理由", "  冒充客服索要验证码  ");
    ui.files().willChoose({writePicture("first.png", 1), writePicture("second.png", 2)});
    ui.click("选择图片");
    EXPECT_TRUE(ui.sees("2/9"));
    ui.shoot("chat_side/report");

    // Lets the first upload through and refuses the second, so the submission breaks off halfway.
    server.script("/sys/upload.tio_x").after(1).reply(Reply::fail("图片服务器繁忙"));
    ui.click("提交举报");
    EXPECT_TRUE(ui.seesMessage("图片服务器繁忙"));
    EXPECT_TRUE(chat.state.reports.isEmpty());
    EXPECT_EQ(ui.textOf("举报理由"), "  冒充客服索要验证码  ");
    EXPECT_TRUE(ui.has("2/9"));
    EXPECT_TRUE(ui.seesNo("请输入举报理由"));

    ui.click("提交举报");
    EXPECT_TRUE(ui.seesMessage("举报已提交"));
    EXPECT_EQ(await(closed), true);
    ASSERT_EQ(chat.state.reports.size(), 1);
    const standin::chat::Report& report = chat.state.reports.first();
    // The chosen category and the trimmed reason are joined by a full-width colon.
    EXPECT_EQ(report.reason, "诈骗欺诈：冒充客服索要验证码");
    EXPECT_TRUE(report.target.isGroup);
    EXPECT_EQ(report.target.id, team.id);
    EXPECT_EQ(report.images.size(), 2);
}

TEST_F(ChatReportScreens, AttachesAtMostNinePictures) {
    app.start();
    // Without a name the heading falls back to "用户".
    KivChat::Fields unnamed = app.chatWith(standin::toUser(chen)).fields();
    unnamed.name.clear();
    ui.push<bool>(new ChatReportPage(*app.controller, KivChat(unnamed)));
    EXPECT_TRUE(ui.sees("举报用户"));
    EXPECT_TRUE(ui.sees("举报对象：用户"));

    QStringList seven;
    for (int i = 0; i < 7; ++i) {
        seven.append(writePicture(QString("evidence-%1.png").arg(i), i));
    }
    ui.files().willChoose(seven);
    ui.click("选择图片");
    EXPECT_TRUE(ui.sees("7/9"));
    EXPECT_TRUE(ui.files().openRequests.back().multiple);

    // Seven pictures are attached and three more are picked; only two of them fit, so the count
    // stops at 9 and the button disappears.
    ui.files().willChoose(
        {writePicture("more-1.png", 11), writePicture("more-2.png", 12), writePicture("more-3.png", 13)});
    ui.click("选择图片");
    EXPECT_TRUE(ui.sees("9/9"));
    EXPECT_TRUE(ui.seesNo("选择图片"));

    // Removing one leaves 8 of 9, so there is room for a single picture and the dialog no longer
    // allows several.
    ui.click(Target("移除图片").nth(0));
    EXPECT_TRUE(ui.sees("8/9"));
    ui.files().willChoose({writePicture("last.png", 14)});
    ui.click("选择图片");
    EXPECT_FALSE(ui.files().openRequests.back().multiple) << "a single picture is picked alone";
    EXPECT_TRUE(ui.sees("9/9"));
}

} // namespace
} // namespace quorvia::testing
