#include "broadcast_fixture.h"

namespace quorvia::testing {
namespace {

using standin::Reply;
using namespace std::chrono_literals;

TEST_F(BroadcastScreens, BroadcastsATextAPictureAndAVoiceClipToTwoHundredFiftyTargets) {
    chat.addFriends(me, 248);
    openComposer();
    ui.click(Target("全选/取消").nth(0));
    EXPECT_TRUE(ui.sees("已选 250 / 1000 个对象"));
    ui.fill("输入要群发的文字", "  周五下午三点开全员会  ");
    ui.shoot("broadcast/composer");

    // The second of three batches fails: nothing is lost, and nothing goes out again by itself.
    server.script("/chat/sendGroupMsg.tio_x").after(1).reply(Reply::fail("网关超时"));
    ui.click("群发 (250)");
    EXPECT_TRUE(ui.sees(containing("将向 250 位好友、0 个群聊发送：")));
    ui.click("确认发送");
    EXPECT_TRUE(ui.seesMessage(containing("群发提交中断：已确认提交 100 个目标")));
    EXPECT_EQ(batches().size(), 2);
    EXPECT_EQ(ui.textOf("输入要群发的文字"), "  周五下午三点开全员会  ");
    EXPECT_TRUE(ui.has("已选 250 / 1000 个对象"));

    // A target untied while the broadcast runs is not taken from it, nor from its count.
    server.forgetRequests();
    standin::Script& last = server.script("/chat/sendGroupMsg.tio_x").after(2).hold();
    ui.click("群发 (250)");
    ui.click("确认发送");
    waitUntil([&] { return last.waiting() == 1; });
    ui.fill("搜索好友或群聊", "陈远");
    ui.click("UID " + QString::number(chen));
    last.release();
    EXPECT_TRUE(ui.sees("已发送给 250 个对象"));
    ui.press(Qt::Key_Escape);
    EXPECT_TRUE(ui.has("群发成功")) << "only its buttons close it";
    ui.shoot("broadcast/sent");
    ui.click("再群发一条");
    EXPECT_EQ(ui.textOf("输入要群发的文字"), "");
    ASSERT_EQ(batches().size(), 3);
    EXPECT_EQ(batches().first()["msg"], "周五下午三点开全员会");
    EXPECT_EQ(batches().first()["contenttype"], "1");

    ui.fill("搜索好友或群聊", "");
    ui.files().willChoose({writePicture("poster.png", 3)});
    ui.click("选择群发图片");
    EXPECT_TRUE(ui.sees("poster.png"));
    EXPECT_FALSE(ui.isEnabled("本次将群发图片"));
    server.forgetRequests();
    ui.click("群发 (249)");
    EXPECT_TRUE(ui.sees(containing("[图片] poster.png")));
    ui.click("确认发送");
    ui.click("再群发一条");
    ASSERT_EQ(batches().size(), 3);
    EXPECT_EQ(batches().first()["contenttype"], "6");
    EXPECT_EQ(server.requests("/chat/sendGroupMsg.tio_x").first().files.first().fileName, "poster.png");
    EXPECT_TRUE(ui.seesNo("poster.png"));

    ui.click("录制群发语音");
    EXPECT_TRUE(ui.sees("正在录音 00:00，最长 01:00"));
    clock.advance(3s);
    EXPECT_TRUE(ui.sees("正在录音 00:03，最长 01:00"));
    ui.click("完成录音");
    EXPECT_TRUE(ui.sees("语音 00:03"));
    EXPECT_EQ(recorder->lastFormat.bitRate, 128'000);
    EXPECT_TRUE(recorder->path.contains("/kiv_mass_voice_"));
    const QString clip = recorder->path;
    server.forgetRequests();
    ui.click("群发 (249)");
    EXPECT_TRUE(ui.sees(containing("[语音] 00:03")));
    ui.click("确认发送");
    ui.click("关闭");
    await(*closed);
    ASSERT_EQ(batches().size(), 3);
    EXPECT_EQ(batches().last()["contenttype"], "4");
    EXPECT_FALSE(QFile::exists(clip)) << "the clip is deleted once it is sent";
}

TEST_F(BroadcastScreens, SendsTheTargetsInTheOrderTheyWereTicked) {
    openComposer();
    ui.click("产品组");
    ui.click("王思琪");
    ui.click("陈远");
    ui.fill("输入要群发的文字", "明早九点例会");
    ui.click("群发 (3)");
    EXPECT_TRUE(ui.sees(containing("将向 2 位好友、1 个群聊发送：")));
    ui.click("确认发送");
    ui.click("关闭");
    await(*closed);
    ASSERT_EQ(batches().size(), 1);
    EXPECT_EQ(batches().first()["uids"], QString::number(wang) + "," + QString::number(chen));
    EXPECT_EQ(batches().first()["groupids"], QString::number(team.id));
}

TEST_F(BroadcastScreens, RefusesTheThousandAndFirstTargetAndKeepsTheSelection) {
    chat.addFriends(me, 1000);
    openComposer();
    ui.fill("搜索好友或群聊", "同事");
    ui.click(Target("全选/取消").nth(0));
    EXPECT_TRUE(ui.sees("已选 1000 / 1000 个对象"));
    ui.fill("搜索好友或群聊", "");
    ui.click("陈远");
    EXPECT_TRUE(ui.seesMessage("单次转发或群发最多1000个对象（单聊好友和群聊合计），请减少选择范围。"));
    ui.scrollTo("产品组");
    ui.click("产品组");
    EXPECT_TRUE(ui.seesMessage("单次转发或群发最多1000个对象（单聊好友和群聊合计），请减少选择范围。"));
    EXPECT_TRUE(ui.has("已选 1000 / 1000 个对象"));
    EXPECT_TRUE(ui.has("0/1 已选"));
    ui.click("清空选择");
    EXPECT_TRUE(ui.sees("已选 0 / 1000 个对象"));
    EXPECT_FALSE(ui.isEnabled("清空选择"));
}

TEST_F(BroadcastScreens, TheTabKeepsItsSelectionAndClearsOnlyItsContentAfterABroadcast) {
    chat.friends.addLabel(me, "研发", {chen, wang});
    chat.friends.addLabel(me, "空组");
    server.script("/friend/labelList.tio_x").reply(standin::Reply::fail("分组服务维护中"));
    MassSendPage* tab = openComposer({.embedded = true});
    EXPECT_TRUE(ui.sees("好友分组加载失败"));
    EXPECT_TRUE(ui.has("分组服务维护中"));
    EXPECT_TRUE(ui.has("陈远")) << "the directory shows all the same";
    ui.click("重试");
    EXPECT_TRUE(ui.seesNo("好友分组加载失败"));
    ui.click("研发 2");
    EXPECT_TRUE(ui.sees("已选 2 / 1000 个对象"));
    ui.click("研发 2");
    EXPECT_TRUE(ui.sees("已选 0 / 1000 个对象"));
    ui.click("空组 0");
    EXPECT_TRUE(ui.seesMessage("这个分组暂无好友"));
    ui.click("陈远");
    ui.click("录制群发语音");
    clock.advance(900ms);
    ui.click("完成录音");
    EXPECT_TRUE(ui.seesMessage("录音时间太短"));
    EXPECT_FALSE(QFile::exists(recorder->path)) << "a clip that is too short is not kept";

    ui.click("录制群发语音");
    clock.advance(61s);
    EXPECT_TRUE(ui.sees("语音 01:00")) << "a minute ends the recording";
    ui.shoot("broadcast/voice_clip");
    ui.resize({420, 720});
    EXPECT_TRUE(ui.sees("群发给 1 个对象"));
    EXPECT_FALSE(ui.has("群发 (1)")) << "a narrow window shows the send icon alone";
    ui.shoot("broadcast/narrow", {420, 720});
    ui.resize({1280, 800});
    const QString replaced = recorder->path;
    ui.files().willFail("磁盘不可读");
    ui.click("选择群发图片");
    EXPECT_TRUE(ui.seesMessage("选择图片失败：磁盘不可读"));
    EXPECT_TRUE(ui.has("语音 01:00"));
    ui.files().willChoose({writePicture("photo.png", 1)});
    ui.click("选择群发图片");
    EXPECT_TRUE(ui.sees("photo.png"));
    EXPECT_FALSE(QFile::exists(replaced)) << "a replaced clip is deleted";

    ui.click("群发 (1)");
    ui.click("确认发送");
    ui.click("关闭");
    EXPECT_TRUE(ui.seesNo("photo.png"));
    EXPECT_TRUE(ui.has("已选 1 / 1000 个对象"));

    tab->setActive(false);
    server.forgetRequests();
    tab->setActive(true);
    waitUntil([&] { return server.count("/friend/labelList.tio_x") == 1; });
    EXPECT_TRUE(ui.sees("已选 1 / 1000 个对象"));
}

TEST_F(BroadcastScreens, ABroadcastFinishesWithoutItsScreen) {
    chat.addFriends(me, 248);
    openComposer();
    ui.click(Target("全选/取消").nth(0));
    ui.click("录制群发语音");
    clock.advance(5s);
    ui.click("完成录音");
    const QString clip = recorder->path;
    standin::Script& second = server.script("/chat/sendGroupMsg.tio_x").after(1).hold();
    ui.click("群发 (250)");
    ui.click("确认发送");
    waitUntil([&] { return second.waiting() == 1; });
    ui.back();
    await(*closed);
    settle();
    EXPECT_TRUE(QFile::exists(clip)) << "the batches to come need it";

    second.release();
    waitUntil([&] { return batches().size() == 3; });
    waitUntil([&] { return !QFile::exists(clip); });
    EXPECT_EQ(chat.state.mailbox(me).broadcasts.size(), 3);
}

TEST_F(BroadcastScreens, TheMicrophoneNeverStaysOnWithoutTheScreen) {
    host.desktop().microphoneAllowed = false;
    openComposer();
    ui.click("录制群发语音");
    EXPECT_TRUE(ui.seesMessage("请允许麦克风权限后再录音"));
    EXPECT_EQ(recorder->starts, 0);

    host.desktop().microphoneAllowed = true;
    recorder->pendingStart.emplace();
    ui.click("录制群发语音");
    waitUntil([&] { return recorder->starts == 1; });
    ui.click("录制群发语音");
    EXPECT_EQ(recorder->starts, 1) << "a pending start takes no second one";

    ui.back();
    await(*closed);
    recorder->pendingStart->complete();
    waitUntil([&] { return recorder->cancels == 1; });
    EXPECT_FALSE(recorder->recording);
    EXPECT_FALSE(QFile::exists(recorder->path));
}

TEST_F(BroadcastScreens, AClipStillStoppingWhenTheScreenWentIsDeleted) {
    openComposer();
    ui.click("录制群发语音");
    clock.advance(3s);
    recorder->pendingStop.emplace();
    ui.click("完成录音");
    const QString clip = recorder->path;
    ASSERT_TRUE(QFile::exists(clip));

    ui.back();
    await(*closed);
    recorder->pendingStop->complete();
    settle();
    EXPECT_FALSE(QFile::exists(clip));
}

} // namespace
} // namespace quorvia::testing
