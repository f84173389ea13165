/*
 * Tests the parts that the collaboration screens share: the list loader, the file name rules, the
 * attachment sheet, the people picker and the module guides. The first two run on their own, and
 * the rest are shown on a window. The attachment tests upload to a real task on the test server,
 * open the sheet over a blank page, and then compare the messages, the files on disk and what
 * reached the fake shell. Completers and held replies fix the order in which work ends.
 */
#include "collaboration_fixture.h"
#include "core/network/api_exception.h"
#include "core/storage/common_preferences.h"
#include "features/collaboration/ui/common/list_loader.h"
#include "features/collaboration/ui/common/module_guide.h"
#include "features/collaboration/ui/common/people_picker.h"
#include "shared/components/kit/kit.h"

#include <QFile>

namespace quorvia::testing {
namespace {

TEST(ListLoaderTest, OnlyTheNewestLoadAppliesItsReplyFailureAndEnd) {
    ui::View view;
    ListLoader<QList<int>> loader(&view, {0});
    const Completer<QList<int>> older;
    const Completer<QList<int>> newer;
    const Task<bool> first = loader.load(older.task());
    const Task<bool> second = loader.load(newer.task());

    // The older load fails while the newer one runs. Its task ends with false, but neither its
    // error nor its end may show, or the screen would stop waiting too early.
    older.fail(ApiException("旧的请求失败"));
    EXPECT_FALSE(await(first));
    EXPECT_TRUE(loader.loading()) << "the newer load still runs";
    EXPECT_EQ(loader.error(), std::nullopt);

    newer.complete({2});
    EXPECT_TRUE(await(second));
    EXPECT_EQ(loader.items(), QList<int>{2});
    EXPECT_FALSE(loader.loading());

    const Completer<QList<int>> failing;
    const Completer<QList<int>> late;
    // The third load waits on late and the fourth on failing, so the newest ends first, with an
    // error. The third then succeeds too late, and {3} must not replace {2} or clear the error.
    const Task<bool> third = loader.load(late.task());
    const Task<bool> fourth = loader.load(failing.task());
    failing.fail(ApiException("服务器繁忙"));
    EXPECT_FALSE(await(fourth));
    late.complete({3});
    EXPECT_FALSE(await(third));
    EXPECT_EQ(loader.items(), QList<int>{2}) << "a failure keeps the items, and a superseded reply is dropped";
    EXPECT_EQ(loader.error(), "服务器繁忙");
}

TEST(AttachmentRulesTest, NamesAndTypes) {
    EXPECT_EQ(collaborationSafeAttachmentFileName("   "), "附件.bin");
    EXPECT_EQ(collaborationSafeAttachmentFileName(" a/b:c?.txt "), "a_b_c_.txt");
    // Each forbidden character becomes one underscore: the seven after x, from the carriage return
    // to the quote, give seven. Dots stay, but without their separators they no longer climb
    // folders.
    EXPECT_EQ(collaborationSafeAttachmentFileName("..\\..\\x\r\n|<>*\".pdf"), ".._.._x_______.pdf");
    // The name has 200 characters, 196 and ".pdf". The last 160 are kept, so the cut falls at the
    // front and the extension survives.
    const QString longName = QString(196, u'长') + ".pdf";
    EXPECT_EQ(collaborationSafeAttachmentFileName(longName), longName.right(160));

    for (const QString name : {"方案.PDF", "a.docx", "照片.Jpeg", "包.zip", "x.tar.zip"}) {
        EXPECT_TRUE(isOpenableCollaborationAttachment(name)) << name.toStdString();
    }
    // The last extension decides, so 报告.pdf.exe is refused. A bare "pdf" has no extension, and the
    // trailing blank in "a.pdf " is not trimmed away here.
    for (const QString name : {"setup.exe", "run.bat", "快捷方式.lnk", "pdf", "报告.pdf.exe", "a.pdf ", "noext"}) {
        EXPECT_FALSE(isOpenableCollaborationAttachment(name)) << name.toStdString();
    }
}

/// The pieces that every collaboration screen shares, over a blank page.
class SharedScreens : public CollaborationTest {};

/// The attachments of a task that the user published, in the shared sheet.
class AttachmentSheetScreens : public CollaborationTest {
protected:
    AttachmentSheetScreens() {
        await(repository.createTask(
            {.title = "季度客户回访", .assigneeUid = QString::number(me), .audienceType = TaskAudience::everyone}));
        // The id is read back from the task list; the new task is the first entry there.
        taskId = await(repository.tasks()).value(0).id;
    }

    // The sheet knows nothing of tasks: it lists, uploads and downloads through these callbacks,
    // which are bound to taskId.
    void openSheet() {
        ui.push(page);
        showCollaborationAttachmentSheet(
            page, {.title = "任务附件",
                   .uploadAllowed = true,
                   .list = [this] { return repository.taskAttachments(taskId); },
                   .upload = [this](AttachmentFile file) { return repository.uploadTaskAttachment(taskId, file); },
                   .download = [this](qint64 id) { return repository.downloadAttachment(id); }});
        ui.settle();
    }

    // Uploads without the sheet and returns the last attachment listed, the one just added. Called
    // before openSheet, so that the sheet lists it from the start.
    CollaborationAttachment attach(const QString& name, const QByteArray& content) {
        await(repository.uploadTaskAttachment(taskId, fileWith(name, content).file()));
        return await(repository.taskAttachments(taskId)).constLast();
    }

    // Repeats the app's naming, id and file name joined by an underscore, so equal names from
    // different attachments do not collide. The name is used as it is, so it must need no replaced
    // characters.
    static QString savedPath(const CollaborationAttachment& attachment) {
        return collaborationAttachmentFolder() + "/" + QString::number(attachment.id) + "_" + attachment.fileName;
    }

    ui::Page* page = new ui::Page;
    qint64 taskId = 0;
    const QString download = collaborationPath("attachmentDownload");
};

TEST_F(AttachmentSheetScreens, UploadsAndOpensOnlyWhatIsSafeAndWhole) {
    openSheet();
    EXPECT_TRUE(ui.sees("暂无附件"));

    // One byte over the limit is enough to be refused, and the upload count of zero shows that the
    // check comes before any request.
    ui.files().willChoose({fileWith("录像.zip", QByteArray(kCollaborationAttachmentLimit + 1, 'z')).path});
    ui.click("上传");
    EXPECT_TRUE(ui.seesMessage("附件不能超过20MB"));
    EXPECT_EQ(server.count(collaborationPath("taskAttachmentUpload")), 0);

    ui.files().willChoose({fileWith("清单.txt", "第一季度").path});
    ui.click("上传");
    // Four characters of three bytes each in UTF-8 make the 12 B.
    EXPECT_TRUE(ui.sees("12 B · 点击打开查看"));
    ui.shoot("collaboration/attachments");

    const CollaborationAttachment list = await(repository.taskAttachments(taskId)).value(0);
    ui.click("清单.txt");
    waitUntil([&] { return shell.opened.size() == 1; });
    EXPECT_EQ(readFile(shell.opened.value(0)), "第一季度");

    // Opening again replaces the file.
    ui.click("清单.txt");
    waitUntil([&] { return shell.opened.size() == 2; });
    EXPECT_EQ(shell.opened.value(0), shell.opened.value(1));
    // Compares absolute paths so that a different spelling of the same path does not matter.
    EXPECT_EQ(QFileInfo(savedPath(list)).absoluteFilePath(), QFileInfo(shell.opened.value(0)).absoluteFilePath());
}

TEST_F(AttachmentSheetScreens, OpeningClearsWhatAnEarlierAttemptLeftAndKeepsTheFileWhenTheSystemCannotOpenIt) {
    const CollaborationAttachment plan = attach("方案.pdf", "%PDF-1.7 方案");
    // Imitates a download that broke off: content collects under ".part" beside the final name.
    // The next opening must clear it, while the finished file stays even though the shell refuses
    // to open it.
    const QString leftOver = savedPath(plan) + ".part";
    writeFileAtomically(leftOver, "%PDF-1.7 半");
    openSheet();
    shell.refuses = true;
    ui.click("方案.pdf");
    EXPECT_TRUE(ui.seesMessage("Windows 无法打开该文件"));
    EXPECT_EQ(readFile(savedPath(plan)), "%PDF-1.7 方案");
    EXPECT_FALSE(QFile::exists(leftOver));
}

TEST_F(AttachmentSheetScreens, AnExecutableIsKeptButNotLaunched) {
    const CollaborationAttachment program = attach("安装程序.EXE", "MZ");
    openSheet();
    ui.click("安装程序.EXE");
    // The extension is matched without regard to case, so .EXE is refused as well. The download
    // itself is finished and kept; just the launch is left out.
    EXPECT_TRUE(ui.seesMessage("文件打开失败，请确认设备已安装支持此格式的应用"));
    EXPECT_TRUE(QFile::exists(savedPath(program)));
    EXPECT_TRUE(shell.opened.isEmpty());
}

TEST_F(AttachmentSheetScreens, AFailedDownloadWritesNoFile) {
    const CollaborationAttachment plan = attach("方案.pdf", "%PDF-1.7 方案");
    writeFileAtomically(savedPath(plan) + ".part", "%PDF");
    openSheet();
    // A refusal by the server, a body that fails the file check and an empty body each have a
    // message of their own. The first pass must also remove the ".part" planted above, and the
    // later ones must not leave a new one.
    const std::vector<std::pair<Reply, QString>> failures{
        {Reply::fail("附件已被删除"), "附件已被删除"},
        {Reply::raw(200, QByteArray("%PDF"), "application/octet-stream"), "附件文件校验失败，请重新下载"},
        {Reply::raw(200, QByteArray(), "application/octet-stream"), "附件内容为空"},
    };
    for (const auto& [reply, message] : failures) {
        server.script(download).reply(reply);
        ui.click("方案.pdf");
        EXPECT_TRUE(ui.seesMessage(message));
        EXPECT_FALSE(QFile::exists(savedPath(plan))) << message.toStdString();
        EXPECT_FALSE(QFile::exists(savedPath(plan) + ".part")) << message.toStdString();
    }
    EXPECT_TRUE(shell.opened.isEmpty());
}

TEST_F(AttachmentSheetScreens, ASecondTapWhileOpeningDoesNothing) {
    attach("方案.pdf", "%PDF");
    openSheet();
    standin::Script& slow = server.script(download).hold();
    ui.click("方案.pdf");
    waitUntil([&] { return slow.waiting() == 1; });
    // The second tap lands while the first download is held. Settling after the release gives a
    // second download time to show in the count.
    ui.click("方案.pdf");
    slow.release();
    waitUntil([&] { return shell.opened.size() == 1; });
    ui.settle();
    EXPECT_EQ(server.count(download), 1);
}

TEST_F(SharedScreens, ThePeoplePickerWaitsForTheDirectoryAndKeepsTheTickedOrder) {
    ui.push(new ui::Page);
    QWidget* context = &ui.navigator();
    const Task<QList<PersonChoice>> friends = directoryPeople(context, app.controller.get());
    QList<PersonChoice> people = await(friends);
    ASSERT_EQ(people.size(), 2) << "the directory was loaded first";
    people.prepend({.uid = QString::number(me), .title = "林晓", .subtitle = "自己（必须参加）", .fixed = true});

    // "404" is chosen beforehand but is not among the people, and it must survive the visit. 博文 is
    // ticked and then unticked, so the result is the fixed user first, then the earlier choice,
    // then ann.
    const auto picked = pickPeople(context, {.title = "选择参会成员", .people = people, .chosen = {"404"}});
    ui.click("博文");
    ui.click("安然");
    ui.click("博文");
    ui.shoot("collaboration/people_picker");
    ui.click("确定");
    EXPECT_EQ(await(picked), (QStringList{QString::number(me), "404", QString::number(ann)}));
}

TEST_F(SharedScreens, AGuideShowsOnceAcrossProfilesAndAgainFromItsButton) {
    auto* page = new ui::Page;
    ui.push(page);
    // The key names the module and no user, and it lives in the common preferences, which is why
    // one profile's visit counts for the others.
    const QString key = collaborationGuideKey(CollaborationModule::task);
    EXPECT_EQ(key, "kiv.collaboration.guide.task.v1");

    const Task<> first = showCollaborationGuideOnFirstVisit(page, CollaborationModule::task);
    EXPECT_TRUE(ui.sees("示例：准备季度客户回访"));
    ui.shoot("collaboration/guide");
    ui.back();
    await(first);
    EXPECT_EQ(await(openCommonPreferences()->readString(key)), "true") << "dismissing counts as seen";

    // The task ends at once because the mark is found. The button further down shows the guide
    // regardless of the mark.
    await(showCollaborationGuideOnFirstVisit(page, CollaborationModule::task));
    EXPECT_TRUE(ui.seesNo("示例：准备季度客户回访"));

    page->setActions({collaborationGuideButton(page, CollaborationModule::task)});
    ui.click("使用说明与案例");
    EXPECT_TRUE(ui.sees("如何使用"));
    ui.click("开始使用");
    EXPECT_TRUE(ui.seesNo("如何使用"));

    // Another module's mark is its own.
    const Task<> meeting = showCollaborationGuideOnFirstVisit(page, CollaborationModule::meeting);
    EXPECT_TRUE(ui.sees("示例：产品上线评审会"));
    ui.click("开始使用");
    await(meeting);
    EXPECT_EQ(await(openCommonPreferences()->readString(collaborationGuideKey(CollaborationModule::meeting))), "true");
}

TEST_F(SharedScreens, LeavingTheCentreBeforeTheMarkIsReadShowsAndStoresNothing) {
    auto* page = new ui::Page;
    ui.push(page);
    const QString key = collaborationGuideKey(CollaborationModule::schedule);
    showCollaborationGuideOnFirstVisit(page, CollaborationModule::schedule);
    // Must follow the call directly: waiting in between would let the read of the mark finish and
    // the guide appear. With nothing stored, a later visit still counts as the first.
    page->pop();
    ui.settle();
    EXPECT_TRUE(ui.seesNo("示例：每周一项目例会"));
    EXPECT_EQ(await(openCommonPreferences()->readString(key)), std::nullopt);
}

} // namespace
} // namespace quorvia::testing
