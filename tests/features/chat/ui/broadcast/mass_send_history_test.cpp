#include "broadcast_fixture.h"
#include "support/services/fake_shell.h"

#include <QJsonArray>

namespace quorvia::testing {
namespace {

using standin::Reply;

const QString kHistory = "/chat/msgGroupList.tio_x";

class BroadcastHistoryScreens : public BroadcastScreens {
protected:
    /// "通知 1" to "通知 <count>"; the newest is listed first.
    void sendEarlier(int count) {
        for (int i = 1; i <= count; ++i) {
            QList<standin::chat::Target> targets{standin::toUser(chen)};
            if (i == count - 1) {
                targets = {standin::toUser(wang), standin::toGroup(team.id)};
            }
            chat.state.mailbox(me).broadcasts.push_back({.id = chat.state.nextId(),
                                                         .content = "通知 " + QString::number(i),
                                                         .targets = targets,
                                                         .time = chat.state.now()});
        }
    }

    QStringList requestedPages() {
        QStringList pages;
        for (const standin::Request& request : server.requests(kHistory)) {
            pages.append(request.query["pageNumber"]);
        }
        return pages;
    }
};

TEST_F(BroadcastHistoryScreens, PagesDeletesAndSelectsARecordsTargetsAgain) {
    sendEarlier(25);
    // A record that the client cannot use still counts towards a full page.
    server.script(kHistory).edit([](QJsonObject& envelope) {
        QJsonObject data = envelope["data"].toObject();
        QJsonArray records = data["groupMsgs"].toArray();
        QJsonObject broken = records[3].toObject();
        broken.remove("id");
        records[3] = broken;
        data["groupMsgs"] = records;
        envelope["data"] = data;
    });
    openComposer();
    ui.click("群发记录");
    EXPECT_TRUE(ui.sees("通知 25"));
    EXPECT_TRUE(ui.has("发送给：王思琪、产品组") || ui.has("发送给：产品组、王思琪"));
    ui.shoot("broadcast/history");

    // A refresh beside a later page: the later page's answer is dropped and that page is asked for again.
    standin::Script& slow = server.script(kHistory).hold();
    ui.scrollTo("通知 6");
    waitUntil([&] { return slow.waiting() == 1; });
    ui.click("刷新");
    waitUntil([&] { return server.count(kHistory) == 3; });
    slow.release();
    settle();
    EXPECT_EQ(requestedPages(), (QStringList{"1", "2", "1"}));
    ui.scrollTo("通知 6");
    ui.scrollTo("通知 1");
    EXPECT_TRUE(ui.sees("没有更多记录了"));
    EXPECT_EQ(requestedPages(), (QStringList{"1", "2", "1", "2"}));
    EXPECT_EQ(ui.count("通知 1"), 1);

    ui.scrollTo("通知 25");
    ui.click(Target("删除记录").beside("通知 25"));
    EXPECT_TRUE(ui.sees("只删除这条群发记录，不会撤回已经发送的消息。"));
    ui.click("删除");
    EXPECT_TRUE(ui.seesNo("通知 25"));
    EXPECT_EQ(chat.state.mailbox(me).broadcasts.size(), 24);

    ui.click(Target("再群发一条").beside("通知 24"));
    EXPECT_TRUE(ui.seesMessage("已选中 2 个原群发对象"));
    EXPECT_TRUE(ui.has("已选 2 / 1000 个对象"));
    EXPECT_TRUE(ui.has("1/2 已选"));
    EXPECT_TRUE(ui.has("1/1 已选"));
}

TEST_F(BroadcastHistoryScreens, ShowsAFailureInPlaceOfTheListAndRecoversOnRefresh) {
    sendEarlier(3);
    // A voice broadcast of seven seconds, and one whose file the server no longer names, which is listed first.
    for (const QString& payload : {QString(R"({"url": "/v/notice.m4a", "seconds": 7})"), QString()}) {
        chat.state.mailbox(me).broadcasts.push_back({.id = chat.state.nextId(),
                                                     .type = standin::ContentType::Voice,
                                                     .content = payload,
                                                     .targets = {standin::toUser(chen)},
                                                     .time = chat.state.now()});
    }
    server.script(kHistory).reply(Reply::fail("记录服务维护中"));
    openComposer();
    ui.click("群发记录");
    EXPECT_TRUE(ui.sees("加载失败"));
    EXPECT_TRUE(ui.has("记录服务维护中"));
    ui.shoot("broadcast/history_failed");
    ui.click("刷新");
    EXPECT_TRUE(ui.sees("通知 3"));
    EXPECT_TRUE(ui.sees("没有更多记录了"));
    EXPECT_TRUE(ui.has("[语音] 00:07"));
    EXPECT_TRUE(ui.has("[语音] ")) << "under a second, no time";
    ui.click(Target("播放语音").nth(0));
    EXPECT_TRUE(ui.seesMessage("这条语音暂无可播放文件"));
    ui.back();
    EXPECT_TRUE(ui.sees("群发消息"));
    EXPECT_TRUE(ui.has("已选 0 / 1000 个对象"));
}

TEST_F(BroadcastHistoryScreens, PlaysAVoiceClipFromAFileAndSaysWhenNoProgramTakesIt) {
    FakeShell shell;
    shell.refusesFiles = true;
    const standin::chat::Asset& clip = chat.media.store("通知.wav", standin::chat::samples::voice(3));
    chat.state.mailbox(me).broadcasts.push_back({.id = chat.state.nextId(),
                                                 .type = standin::ContentType::Voice,
                                                 .content = chat.media.draft(standin::ContentType::Voice, clip).content,
                                                 .targets = {standin::toUser(chen)},
                                                 .time = chat.state.now()});
    openComposer();
    ui.click("群发记录");
    ui.click("播放语音");
    EXPECT_TRUE(ui.seesMessage("打开语音失败：Windows 无法打开该文件"));
    ASSERT_EQ(shell.opened.size(), 1);
    EXPECT_TRUE(QFile(shell.opened[0]).exists()) << shell.opened[0].toStdString();
    EXPECT_TRUE(shell.opened[0].endsWith(".wav"));

    shell.refusesFiles = false;
    ui.click("播放语音");
    waitUntil([&] { return shell.opened.size() == 2; });
    EXPECT_EQ(shell.opened[1], shell.opened[0]);
    ui.settle();
    EXPECT_EQ(ui.message(), "");
}

} // namespace
} // namespace quorvia::testing
