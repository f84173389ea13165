/*
 * Checks the requests of the chat client against the test server: which fields they send, how
 * replies are read, and what happens when a path is refused. Tests call one of the repository's
 * interfaces and then look at the server's state, at a fresh read, or at the form of the latest
 * request to a path. Scripted replies replace the server's own where a failure or an unusual shape
 * is needed. The last test reads the progress of a forward job straight from JSON.
 */
#include "remote_fixture.h"

namespace quorvia::testing {
namespace {

using EndpointsTest = RemoteTest;

QStringList serialIds(int count) {
    QStringList ids;
    for (int id = 1; id <= count; ++id) {
        ids << QString::number(id);
    }
    return ids;
}

TEST_F(EndpointsTest, RefusesBadArgumentsBeforeAnyRequest) {
    // Two ways to name no conversation: a chatlinkid of "0", and a group without an id.
    const KivChat nowhere({.chatlinkid = "0"});
    const KivChat noGroup({.isGroup = true});
    // Neither list is over 1000 alone, but 600 + 401 = 1001, one more than users and groups may
    // have together.
    const ChatTargets tooMany{serialIds(600), serialIds(401)};
    const QString noConversation = "会话不存在，请重新进入聊天后再试";
    const QString overLimit = "单次转发或群发最多1000个对象（单聊好友和群聊合计），请减少选择范围。";

    expectRefused(repository->messages().recallMessage(nowhere, "1", ""), noConversation);
    expectRefused(repository->messages().editTextMessage(nowhere, "a", "1", ""), noConversation);
    // Muting goes by the peer or group and not by the chatlinkid, so the text speaks of the
    // missing friend.
    expectRefused(repository->conversations().updateChatMuted(nowhere, true), "好友ID为空");
    expectRefused(repository->conversations().reportChat(noGroup, "a", {}), "群ID为空");
    // The last digit is a full-width one. The text has eight characters but not eight plain
    // digits.
    expectRefused(repository->groups().searchGroups("1234567８"), "请输入8位群号");
    expectRefused(repository->groups().groupMessageReaders(" "), "消息发送完成后才能查看已读成员");
    // Digits alone do not make a uid: leading zeros are refused.
    expectRefused(repository->friends().applyFriend({.uid = "007"}, {}), "无效用户ID");
    expectRefused(repository->friends().deleteFriend(" "), "无法识别对方 UID");
    expectRefused(repository->friends().createFriendLabel(" "), "分组名称不能为空");
    expectRefused(repository->friends().groupFriendLabelMembers(serialIds(1001)), "一次最多选择1000个群内好友来源");
    expectRefused(repository->favorites().addAccountSticker(" ", {}), "账号未登录");
    expectRefused(repository->search().searchAllChatMessages(QString(101, 'a'), 1), "搜索内容不能超过100个字符");
    expectRefused(repository->search().searchChatMessages(noGroup, "a", 1), "无法识别当前群聊");
    expectRefused(repository->configuration().meetingToken("12345", me, false), "会议号必须是6位数字");
    expectRefused(repository->broadcasts().sendMassText(uid, {{"1"}}, " "), "消息内容不能为空");
    // A blank uid is dropped first, which leaves no target at all.
    expectRefused(repository->broadcasts().sendMassText(uid, {{" "}}, "a"), "请选择群发对象");
    expectRefused(repository->broadcasts().sendMassText(uid, tooMany, "a"), overLimit);
    // The source conversation is unusable too, yet the text is that of the limit, so the targets
    // are counted before the source is judged.
    expectRefused(repository->forwarding().forwardMessages(nowhere, "", {"1"}, tooMany), overLimit);
}

TEST_F(EndpointsTest, PagesThroughTheIndexAndReadsTheSessionsSettings) {
    chat.addConversations(me, 60);
    chat.say(peer, toUser(me), "你好");
    chat.addNotice("放假通知", "周五放假");
    ConversationApi& conversations = repository->conversations();

    // The argument is an offset, not a page number, and a negative one reads from the start.
    const ChatConversationPage first = await(conversations.loadConversationPage(-5));
    EXPECT_THAT(first.items, SizeIs(50));
    EXPECT_TRUE(first.hasMore);
    EXPECT_EQ(first.unreadTotal, 1);
    // The 60 conversations and the one with the peer make 61, and 61 - 50 = 11. The notice is not
    // one of them.
    EXPECT_THAT(await(conversations.loadConversationPage(50)).items, SizeIs(11));
    // Sending back the version just received lets the server say that nothing has changed.
    EXPECT_TRUE(await(conversations.loadConversationPage(0, first.version)).unchanged);

    await(conversations.readAck(chat.linkId(me, toUser(peer))));
    EXPECT_EQ(await(conversations.loadConversationPage(0)).unreadTotal, 0);
    EXPECT_EQ(await(conversations.loadSystemNotices()).at(0).title, "放假通知");
    EXPECT_FALSE(await(repository->configuration().loadCurfewState()).active);

    // An array where an object is expected must fail; read as an empty page, it would look as if
    // the user had no conversations.
    answer("/recovery/conversations", "[]");
    EXPECT_EQ(awaitFailure(conversations.loadConversationPage(0)).message(), "会话分页响应格式错误");
}

TEST_F(EndpointsTest, ChangesConversationsAndMessagesWithExactlyTheirFields) {
    const QString gid = text(chat.addGroup(me, {peer}).id);
    ConversationApi& conversations = repository->conversations();
    const KivChat single = await(conversations.activateP2P({.uid = text(peer), .name = "陈远"}));
    const KivChat group = await(conversations.activateGroup({.groupid = gid, .name = "项目组"}));
    const QString link = chat.linkId(me, toUser(peer));
    // The forms below are compared with this id, so a mismatch has to stop the test here.
    ASSERT_EQ(chatlinkidOf(single), link);

    await(conversations.updateChatMuted(group, true));
    EXPECT_EQ(form("/chat/msgfreeflag.tio_x"), "freeflag=1&groupid=" + gid);
    await(conversations.updateChatPinned(single, true));
    // The same path pins with oper=21 and deletes the session with oper=11 further down, so the
    // number alone decides what happens.
    EXPECT_EQ(form("/chat/oper.tio_x"), "chatlinkid=" + link + "&oper=21");
    await(conversations.reportChat(single, " 骚扰 ", {"a", " ", "b"}));
    // The reason is trimmed and the blank picture left out, so the list has no empty entry.
    EXPECT_EQ(form("/sys/report.tio_x"), "reason=骚扰&imgs=a,b&touid=" + text(peer));

    const QString mid = text(chat.say(me, toGroup(gid.toLongLong()), "初稿"));
    // The group's "bizid" also reads as a peer, which the server ignores in this mode.
    const QString inGroup = "chatlinkid=-" + gid + "&chatmode=2&groupid=" + gid + "&touid=" + gid;
    MessageApi& messages = repository->messages();
    await(messages.editTextMessage(group, "定稿", mid, "ignored"));
    // The last argument of the call has no place in the form.
    EXPECT_EQ(form("/pcmsg/editTextMsg.tio_x"), "chatlinkid=-" + gid + "&mid=" + mid + "&text=定稿");
    await(messages.reportMessage(group, KivMessage({.mid = mid}), "广告", ""));
    EXPECT_EQ(form("/sys/report.tio_x"), inGroup + "&mid=" + mid + "&reason=广告&imgs=");
    await(messages.recallMessage(group, mid, ""));
    EXPECT_EQ(form("/chat/msgOper.tio_x"), inGroup + "&mids=" + mid + "&oper=9");
    // A recall names the conversation in the query as well as in the form.
    EXPECT_EQ(server.lastRequest("/chat/msgOper.tio_x").query["chatlinkid"], '-' + gid);
    // Two ids go in one call, and the server's own state shows that both messages are gone.
    await(messages.deleteMessages(
        single, {text(chat.say(peer, toUser(me), "一")), text(chat.say(peer, toUser(me), "二"))}, ""));
    EXPECT_THAT(chat.messages(me, toUser(peer)), IsEmpty());
    await(conversations.deleteChatSession(single, false));
    EXPECT_EQ(form("/chat/oper.tio_x"), "chatlinkid=" + link + "&oper=11");

    server.script("/chat/actChat").reply(Reply::rateLimited(1));
    // A rate limit does not keep the chat from opening: its id is made from the group's, a minus
    // sign and "77". The scripted reply is then used up, and the refusal of the second call does
    // reach the caller.
    EXPECT_EQ(await(conversations.activateGroup({.groupid = "77"})).chatlinkid(), "-77");
    EXPECT_THROW(await(conversations.activateGroup({.groupid = "77"})), ApiException);
}

TEST_F(EndpointsTest, CreatesAndAdministersALargeGroup) {
    GroupApi& groups = repository->groups();
    const KivGroup created = await(groups.createGroup({{.uid = text(peer)}}, " 发布会 "));
    const QString gid = created.groupid;
    // With the creator and the peer the group has 248 + 2 = 250 members, too many for one request.
    const QList<Id> others = chat.addMembers(chat.state.group(gid.toLongLong()), 248);
    // Fetches the profile anew on each call, so the checks see the server's state and not an older
    // copy.
    const auto info = [&] { return await(groups.groupProfile(gid, uid, created.toChat())).info; };

    await(groups.updateGroupRole(gid, text(others.back()), GroupRole::kManager));
    await(groups.setGroupForbidden(gid, {.uid = text(peer), .durationSeconds = 3600}));
    const QList<KivGroupMember> members = await(groups.groupMembers(gid));
    ASSERT_THAT(members, SizeIs(250));
    // The 250 members take three requests, joined into one list.
    EXPECT_EQ(server.count("/chat/groupUserList.tio_x"), 3);
    EXPECT_EQ(members[0].uid, uid);
    // The new manager was the last to be added but comes right after the owner, so the list goes
    // by role before the order of joining.
    EXPECT_EQ(members[1].uid, text(others.back()));
    EXPECT_TRUE(await(groups.groupMembers(gid, " 陈远 ")).at(0).muted);

    // The changes touch separate settings, so they can run at the same time and end in any order.
    await(whenAll(std::vector{
        groups.updateGroupName(gid, "年会"), groups.updateGroupIntro(gid, " 筹备 "), groups.modifyGroupApply(gid, 2),
        groups.modifyGroupReview(gid, 1), groups.modifyGroupFriendFlag(gid, 2), groups.modifyGroupSwitch(gid, 2),
        groups.modifyGroupNoticeRoll(gid, 1), groups.updateGroupMessageFrequency(gid, 5),
        groups.updateGroupStickerFrequency(gid, 3000), groups.kickGroupMember(gid, {text(peer)})}));
    // The two notices take different paths: the first creates one, and the second, seeing it in
    // the fresh profile, updates it. That is why the update path is counted once below.
    await(groups.updateGroupNotice(info(), "周五彩排"));
    await(groups.updateGroupNotice(info(), "周六彩排"));
    const KivGroupInfo changed = info();
    EXPECT_EQ(QStringList({changed.name, changed.intro, changed.notice}), QStringList({"年会", "筹备", "周六彩排"}));
    // The expected values stand in the order of the fields: the creator's role first and the
    // number of members last, 250 less the one removed.
    EXPECT_EQ(QList<qint64>({changed.grouprole, changed.applyflag, changed.joinmode, changed.friendflag,
                             changed.isOpenMemberNum, changed.noticeRoll, changed.msgFrequency,
                             changed.stickerFrequency, changed.joinnum}),
              QList<qint64>({1, 2, 1, 2, 2, 1, 5, 3000, 249}));
    EXPECT_EQ(server.count("/group/updateNotice.tio_x"), 1);
    // Given the profile that was read while the notice existed.
    await(groups.deleteGroupNotice(changed));
    EXPECT_EQ(info().notice, "");

    // The removed peer applies from its own account. The application waits for approval because
    // reviewing was turned on above, and the approval brings the count from 249 back to 250.
    server.post(server.world().account(peer), "/group/applyJoinGroup.tio_x",
                {{"groupid", gid}, {"applyType", "2"}, {"applymsg", "我"}});
    const Json application = await(groups.groupJoinApplications(gid)).at(0);
    // The application's id may come under either name.
    await(groups.dealGroupJoinApplication(firstText(application, {"aid", "id"}), true));
    EXPECT_EQ(info().joinnum, 250);
    EXPECT_THAT(await(groups.searchGroups(groupPublicNoOf(changed.raw))), SizeIs(1));
    await(groups.dissolveGroup(gid, uid));
    // A dissolved group has no profile left to read, so the lambda itself throws.
    EXPECT_THROW(info(), ApiException);
}

TEST_F(EndpointsTest, HandlesFriendRequestsLabelsAndInvisibility) {
    FriendApi& friends = repository->friends();
    const Id stranger = chat.addUser("周宁");
    // The search text is trimmed, and since no greeting is given, the form below must contain the
    // standard one.
    await(friends.applyFriend(await(friends.searchUsers(" 周宁 ", 0)).at(0), {}));
    EXPECT_EQ(form("/chat/friendApply.tio_x"),
              "touid=" + text(stranger) + "&greet=你好，我想添加你为好友&toremarkname=");

    const Id asking = chat.addUser("苏晴");
    // Sent from the other account, so the request really arrives at the user and can be counted
    // and accepted.
    server.post(server.world().account(asking), "/chat/friendApply.tio_x", {{"touid", uid}, {"greet", "幸会"}});
    EXPECT_EQ(await(friends.friendApplyCount()), 1);
    const KivFriendApply request = await(friends.friendApplications()).at(0);
    EXPECT_EQ(request.greeting, "幸会");
    // The second argument becomes the friend's remark, which is the name that the label's list
    // shows below.
    await(friends.acceptFriendApply(request.id, "小苏"));
    EXPECT_TRUE(await(friends.isFriend(text(asking))));

    const QString label = await(friends.createFriendLabel(" 设计 "));
    await(friends.addLabelForFriend(text(asking), label));
    EXPECT_EQ(await(friends.friendLabels()).at(0).name, "设计");
    EXPECT_EQ(await(friends.labelFriends(label, "")).at(0).name, "小苏");

    // Fails once. The setting must still be made another way, and reading it back shows that the
    // server took it.
    server.script("/friend/setInvisibleTo.tio_x").reply(Reply::fail("关闭"));
    await(friends.setOnlineInvisible(text(asking), true));
    EXPECT_TRUE(await(friends.onlineInvisibleInfo(text(asking))));
    await(friends.deleteFriend(text(asking)));
    EXPECT_FALSE(await(friends.isFriend(text(asking))));
}

TEST_F(EndpointsTest, KeepsFavoritesAndStickersThroughThePathVariants) {
    FavoriteApi& favorites = repository->favorites();
    // A path that is not found sends the client to the other spelling of it, and the favourite is
    // still saved.
    server.script("/user/addCollect").reply(Reply::notFound());
    const QString id =
        await(favorites.addFavorite(conversation(toUser(peer)), KivMessage({.text = "要点", .mid = "9"}), "55"));
    EXPECT_EQ(await(favorites.favorites()).at(0).chatlinkid, "55");
    await(favorites.addAccountSticker(uid, {"s1", "/img/s1.gif", "s1.gif", true}));
    // Stickers are kept among the favourites, so the list grows to two, and deleting the text
    // leaves the sticker.
    EXPECT_THAT(await(favorites.favorites()), SizeIs(2));
    EXPECT_EQ(accountStickerId(await(favorites.accountStickers()).at(0)), "s1");
    await(favorites.deleteFavorite(id));
    EXPECT_THAT(await(favorites.favorites()), SizeIs(1));

    // The request is tried three times, once on the plain path and twice on the one with the
    // suffix. When each try fails, the text of the last is the one reported.
    server.script("/user/collectList").reply(Reply::fail("一"));
    server.script("/user/collectList.tio_x").reply(Reply::fail("二"));
    server.script("/user/collectList.tio_x").reply(Reply::fail("三"));
    EXPECT_EQ(awaitFailure(favorites.favorites()).message(), "三");
}

TEST_F(EndpointsTest, AListedFavoriteNeverNamesAFileOnThisComputer) {
    // What a favourite holds is whatever some client stored on the server, the path of a file on its own disk too.
    const KivMessage saved({.text = Json::object({{"url", "/upload/报告.pdf"}, {"filename", "报告.pdf"}}).encode(),
                            .contentType = ContentType::kFile,
                            .mid = "9",
                            .localFilePath = testPath("报告.pdf")});
    await(repository->favorites().addFavorite(conversation(toUser(peer)), saved, "55"));

    const QList<KivFavorite> listed = await(repository->favorites().favorites());
    ASSERT_THAT(listed, SizeIs(1));
    // The message itself comes back, so the missing path is not simply the result of an unreadable
    // favourite.
    EXPECT_EQ(listed[0].message.mid(), "9");
    EXPECT_EQ(listed[0].message.localFilePath(), std::nullopt);
}

TEST_F(EndpointsTest, SearchesHistoryCountingWhatItDrops) {
    chat.sayMany(peer, toUser(me), 35);
    // The second page has 5 of the 35 messages, the rest after a first page of 30. The spaces
    // around the word are trimmed.
    EXPECT_THAT(await(repository->search().searchChatMessages(conversation(toUser(peer)), " 消息 ", 2)).items,
                SizeIs(5));

    // Of these rows only the first can be shown; the second has no id and the third was recalled.
    answer(
        "/chat/searchMessages.tio_x",
        R"([{"mid": 1, "chat_type": "group", "g": 8, "localFilePath": "C:/x.exe"}, {"c": "no id"}, {"mid": 2, "recalled": true}])");
    const FilteredPage<KivMessage> page = await(repository->search().searchAllChatMessages("a", 0));
    // Counts the rows as they were sent. Counting only the one that was kept would make a full
    // page look like a short one.
    EXPECT_EQ(page.sentCount, 3);
    ASSERT_THAT(page.items, SizeIs(1));
    // The row has no chatlinkid, so it is made from the group's number with a minus sign.
    EXPECT_EQ(page.items[0].chatlinkid(), "-8");
    EXPECT_FALSE(page.items[0].localFilePath());
}

TEST_F(EndpointsTest, BroadcastsInBatchesAndSaysHowFarItCame) {
    const QString path = "/chat/sendGroupMsg.tio_x";
    ChatTargets targets;
    for (const Id id : chat.addFriends(me, 150)) {
        // Each uid is given twice, once with a leading space, and must be sent once.
        targets.uids << text(id) << ' ' + text(id);
    }
    for (int count = 0; count < 60; ++count) {
        targets.groupIds << text(chat.addGroup(me, {peer}).id);
    }
    BroadcastApi& broadcasts = repository->broadcasts();

    // The first batch goes through and the second is turned away once with a wait of 2 seconds.
    server.script(path).after(1).reply(Reply::rateLimited(2));
    await(passTime(broadcasts.sendMassText(uid, targets, " 通知 ")));
    // Covers those 2 seconds and 120 ms more, since batches are not sent back to back.
    EXPECT_GE(clock.elapsed(), 2120ms);
    QList<std::pair<qsizetype, qsizetype>> sizes;
    for (const standin::Request& request : server.requests(path)) {
        sizes.emplace_back(idList(request.form["uids"]).size(), idList(request.form["groupids"]).size());
    }
    // The 150 users and 60 groups are 210 targets in batches of up to 100, users first. The second
    // batch appears twice because it is repeated unchanged after the rate limit.
    EXPECT_EQ(sizes, decltype(sizes)({{100, 0}, {50, 50}, {50, 50}, {0, 10}}));

    // A plain refusal is not repeated. The text counts only the 100 targets of the first batch as
    // sent and leaves the second open, because sending the whole again would reach those 100
    // twice.
    server.script(path).after(1).reply(Reply::fail("内容违规"));
    EXPECT_EQ(awaitFailure(broadcasts.sendMassText(uid, targets, "通知")).message(),
              "群发提交中断：已确认提交 100 个目标；当前批次结果未确认，请先核对群发记录，勿整批重发（内容违规）");
    const FilteredPage<KivMassSendRecord> history = await(broadcasts.massSendHistory(0));
    // Three batches of the first broadcast and one of the second were accepted. The refused ones
    // leave no record.
    ASSERT_THAT(history.items, SizeIs(4));
    await(broadcasts.deleteMassSendHistory({history.items[0].id}));
    EXPECT_EQ(await(broadcasts.massSendHistory(1)).sentCount, 3);
}

TEST_F(EndpointsTest, FollowsAForwardJobThroughAPause) {
    const QString mid = text(chat.say(peer, toUser(me), "请转发"));
    const ChatTargets targets{{text(chat.addFriend(me, "甲")), text(chat.addFriend(me, "乙"))}};
    ForwardApi& forwarding = repository->forwarding();
    // Slows the job so that its steps can be seen: the status reads 1/2 before the pause and 2/2
    // after the job is resumed.
    chat.forwards.pace = 1;

    const ForwardTaskProgress job = await(forwarding.forwardMessages(conversation(toUser(peer)), "", {mid}, targets));
    EXPECT_EQ(job.label(), "转发任务已排队：0/2");
    EXPECT_EQ(await(forwarding.forwardTaskStatus(job.jobId, 2)).label(), "正在转发：1/2");
    EXPECT_TRUE(await(forwarding.pauseForwardTask(job.jobId, 2)).canResume());
    EXPECT_TRUE(await(forwarding.resumeForwardTask(job.jobId, 2)).canPause());
    EXPECT_EQ(await(forwarding.forwardTaskStatus(job.jobId, 2)).label(), "转发完成：2/2");

    // A friend and a group with the same digits are two targets.
    answer("/chat/msgForward.tio_x", R"({"jobId": "j"})");
    // The reply gives no count, so the total comes from the targets themselves.
    EXPECT_EQ(await(forwarding.forwardMessages(conversation(toUser(peer)), "", {mid}, {{"5"}, {"5"}})).totalCount, 2);
}

TEST(ForwardTaskProgress, WordsWhateverTheServerSays) {
    // The flag tells whether the job is finished. In the first row 6 sent and 1 failed leave 3 of
    // the 10 unaccounted for, so "succeeded" is not taken at its word. In the fourth the server's
    // total of 4 replaces the 10 and caps the huge count, which finishes the job although it is
    // called running. An accepted of "false" as text is not taken for a refusal, but the boolean
    // is.
    const std::tuple<const char*, const char*, bool> cases[] = {
        {R"({"jobId": 1, "status": "succeeded", "successCount": 6, "failureCount": 1})",
         "转发未完整：已发送 6/10，失败 1，3 个目标未入队", true},
        {R"({"data": {"data": {"jobId": 1, "status": " PAUSED "}}})", "已暂停：0/10", false},
        {R"({"jobId": 1, "status": "partial", "successCount": 8, "failureCount": 2})", "转发完成：成功 8，失败 2",
         true},
        {R"({"jobId": 1, "status": "running", "totalCount": 4, "successCount": 1e18})", "正在转发：4/4", true},
        {R"({"jobId": 1, "status": "running", "throttled": 2})", "服务器负载保护：群发已自动降速，普通聊天优先（0/10）",
         false},
        {R"({"jobId": 1, "status": "odd", "accepted": "false"})", "转发任务状态待核对：0/10", false},
        {R"({"jobId": 1, "accepted": false})", "转发任务创建失败，请稍后重试", false},
        {"true", "服务端未返回任务编号，当前无法确认转发进度", false},
    };
    for (const auto& [data, label, finished] : cases) {
        // The 10 is the number of targets asked for, used where the reply gives no total of its
        // own.
        const auto progress = ForwardTaskProgress::fromResponse(Json::object({{"data", json(data)}}), 10);
        EXPECT_EQ(progress.label(), label);
        EXPECT_EQ(progress.isFinished(), finished) << data;
    }
    // The speed is rounded to one decimal, 12.46 to 12.5.
    EXPECT_EQ(ForwardTaskProgress{.speedPerMinute = 12.46}.speedLabel(), "任务平均速度 12.5 个目标/分钟");
}

} // namespace
} // namespace quorvia::testing
