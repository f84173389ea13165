#include "features/chat/data/chat_repository.h"
#include "features/chat/data/controller/chat_controller.h"
#include "features/chat/ui/group/batch_group_import_page.h"
#include "group_fixture.h"
#include "support/services/recorded_log.h"

namespace quorvia::testing {
namespace {

using standin::Reply;

class BatchImportScreens : public GroupScreens {
protected:
    QList<standin::Id> newAccounts(int count, const QString& prefix) {
        QList<standin::Id> uids;
        for (int i = 1; i <= count; ++i) {
            uids.append(chat.addUser(prefix + QString::number(i)));
        }
        return uids;
    }

    Task<ui::RouteResult<void>> openImport() {
        return ui.push(new BatchGroupImportPage(*app.controller, QString::number(team.id)),
                       u"group_batch_account_import"_s);
    }
};

TEST_F(BatchImportScreens, PreviewsRunsAndContinuesUntilNothingIsLeft) {
    // 102 new accounts, one member already, one closed account.
    QList<standin::Id> accounts = newAccounts(102, u"新员工"_s);
    accounts.append({chen, 404});
    chat.addImportBatch("2026春季入职", accounts);
    app.start();
    openImport();
    EXPECT_TRUE(ui.sees("本次最多处理 104 个账号"));
    EXPECT_TRUE(ui.has("可导入 102 · 已在群 1 · 不可导入 1"));
    EXPECT_TRUE(ui.has(containing("本次预计导入 100")));
    ui.shoot("group/batch_import");

    ui.click("确认强拉入群");
    EXPECT_TRUE(ui.sees("本次最多处理100个账号，预计导入100人；已在群、禁用或注销账号会在结果中单独列出。"));
    ui.click("确认导入");
    EXPECT_TRUE(ui.sees("本次导入结果"));
    for (const QString chip : {"已导入 100", "已在群 1", "不可导入 1", "待继续 2"}) {
        EXPECT_TRUE(ui.has(chip)) << chip.toStdString();
    }
    EXPECT_TRUE(ui.has(containing("本次预计导入 2")));
    ui.shoot("group/batch_import_result");

    ui.click("继续导入未完成账号");
    ui.click("确认导入");
    EXPECT_TRUE(ui.sees("已导入 2"));
    EXPECT_TRUE(ui.has("待继续 0"));
    EXPECT_FALSE(ui.has("继续导入未完成账号"));
    EXPECT_EQ(team.members.size(), 4 + 102);

    const QList<standin::Request> runs = server.requests("/chat/batchGroupImportExecute.tio_x");
    ASSERT_EQ(runs.size(), 2);
    EXPECT_NE(runs[0].form["requestId"], runs[1].form["requestId"]);
    EXPECT_TRUE(runs[0].form["requestId"].startsWith(u"pc-%1-"_s.arg(me)));

    // Nothing is left, so nothing is asked.
    ui.click("确认强拉入群");
    EXPECT_TRUE(ui.sees("当前没有可立即导入的账号，请检查群名额或账号状态"));
    EXPECT_FALSE(ui.has("确认强拉后台账号入群"));
}

TEST_F(BatchImportScreens, ShowsOnlyThePreviewOfTheChosenBatch) {
    chat.addImportBatch("甲批", newAccounts(3, u"甲"_s));
    chat.addImportBatch("乙批", newAccounts(5, u"乙"_s));
    app.start();
    openImport();
    EXPECT_TRUE(ui.sees(containing("本次预计导入 3")));

    // The answer for the first batch comes after the one for the second.
    standin::Script& slow = server.script("/chat/batchGroupImportPreview.tio_x").hold();
    ui.select("注册批次", "甲批（3个账号）");
    waitUntil([&] { return slow.waiting() == 1; });
    ui.select("注册批次", "乙批（5个账号）");
    EXPECT_TRUE(ui.sees(containing("本次预计导入 5")));
    slow.release();
    // A request after it comes back after it.
    await(app->repository()->groups().batchGroupImportBatches(QString::number(team.id)));
    ui.settle();
    EXPECT_TRUE(ui.has(containing("本次预计导入 5")));
    EXPECT_FALSE(ui.has(containing("本次预计导入 3")));
    EXPECT_EQ(ui.textOf("注册批次"), "乙批（5个账号）");

    // The batch cannot change under a running import.
    standin::Script& running = server.script("/chat/batchGroupImportExecute.tio_x").holdRequest();
    ui.click("确认强拉入群");
    ui.click("确认导入");
    EXPECT_TRUE(ui.sees("正在导入…"));
    EXPECT_FALSE(ui.isEnabled("注册批次"));
    running.release();
    EXPECT_TRUE(ui.sees("已导入 5"));
    // The batch stays locked until the preview after the run has come.
    waitUntil([&] { return ui.isEnabled("注册批次"); });

    // A failed run keeps the last result.
    server.script("/chat/batchGroupImportPreview.tio_x").reply(Reply::fail("预览服务暂不可用"));
    ui.select("注册批次", "甲批（3个账号）");
    EXPECT_TRUE(ui.sees("预览服务暂不可用"));
    EXPECT_FALSE(ui.has("本次导入结果"));
    ui.click("确认强拉入群");
    EXPECT_TRUE(ui.sees("当前没有可立即导入的账号，请检查群名额或账号状态"));
}

TEST_F(BatchImportScreens, WithoutBatchesOffersNothing) {
    app.start();
    openImport();
    EXPECT_TRUE(ui.sees("暂无可导入的后台账号批次"));
    EXPECT_FALSE(ui.has("确认强拉入群"));
}

TEST_F(BatchImportScreens, ReadsUnknownOutcomesAsFailures) {
    const RecordedLog log;
    chat.addImportBatch("丙批", newAccounts(1, u"丙"_s));
    server.script("/chat/batchGroupImportExecute.tio_x")
        .reply(Reply::ok(
            QJsonObject{{"items", QJsonArray{QJsonObject{{"result_code", "quota"}, {"reason", "配额不足"}}}}}));
    app.start();
    openImport();
    ui.click("确认强拉入群");
    ui.click("确认导入");
    EXPECT_TRUE(ui.sees("导入失败"));
    EXPECT_TRUE(ui.has("账号（UID -）"));
    EXPECT_TRUE(ui.has("配额不足"));
    EXPECT_TRUE(ui.has("已导入 0"));
    EXPECT_FALSE(ui.has("继续导入未完成账号"));

    const QList<Json> events = log.events("group.batch_account_import");
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events[0]["targetId"].text(), QString::number(team.id));
    EXPECT_EQ(intValue(events[0]["details"]["willImport"]), 1);
    EXPECT_FALSE(events[0]["details"]["batchId"].isNull());
    EXPECT_EQ(events[1]["result"].text(), "success");
}

} // namespace
} // namespace quorvia::testing
