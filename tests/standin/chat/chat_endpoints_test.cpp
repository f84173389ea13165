/*
 * Sends requests to the chat routes as different users and checks the answers, the refusals and
 * the messages left behind. Users, groups and messages are mostly set up directly through chat;
 * get, post and refusalOf then act as the given user, so one test can look at the same state from
 * both sides. Lists are flattened with column and compared in order. Steps within a test build on
 * each other, while the fixture gives each test its own server and a clock that stands still.
 */
#include "chat_fixture.h"
#include "standin/chat/media/samples.h"
#include "standin/chat/seed/busy_account.h"
#include "standin/chat/seed/seeded_enterprise.h"

#include <QJsonDocument>

#include <set>

namespace standin {
namespace {

class ChatEndpoints : public ChatFixture {
protected:
    // Media messages carry their details as JSON in the content. Content that is no JSON object
    // gives an empty object here, so a later lookup yields a default value instead of failing.
    static QJsonObject payloadOf(const chat::Message& message) {
        return QJsonDocument::fromJson(message.content.toUtf8()).object();
    }
    static QString digestOf(const QByteArray& bytes) { return QString::fromLatin1(chat::sha256Hex(bytes)); }
};

TEST_F(ChatEndpoints, TheIndexKeepsItsVersionUntilTheListChanges) {
    const QList<Id> peers = chat.addConversations(me, 60);
    const QJsonValue first = get(me, "/recovery/conversations");
    EXPECT_EQ(column(first["items"], "bizid").first(), text(peers[0]));
    EXPECT_TRUE(first["hasMore"].toBool());
    // Of the 60 conversations, those from offset 50 on are the last 10.
    EXPECT_EQ(get(me, "/recovery/conversations", {{"offset", "50"}})["items"].toArray().size(), 10);
    // Asks again with the version of an earlier page, as a client does that wants to hear only of
    // changes.
    const auto since = [&](const QJsonValue& page) {
        return get(me, "/recovery/conversations", {{"version", page["version"].toString()}});
    };
    EXPECT_TRUE(since(first)["unchanged"].toBool());

    // Three different changes follow: an operation on peers[59], a mute of peers[7], and a message
    // from each of peers[7] and peers[8]. The expected order puts peers[59] ahead of both newer
    // messages, and then the newest message first.
    post(me, "/chat/oper.tio_x", {{"chatlinkid", chat.linkId(me, toUser(peers[59]))}, {"oper", "21"}});
    post(me, "/chat/msgfreeflag.tio_x", {{"touid", text(peers[7])}, {"freeflag", "1"}});
    chat.say(peers[7], toUser(me), "静音的");
    chat.say(peers[8], toUser(me), "未读的");
    const QJsonValue second = since(first);
    EXPECT_EQ(column(second["items"], "bizid").first(3),
              (QStringList{text(peers[59]), text(peers[8]), text(peers[7])}));
    // Two messages arrived, but the one in the muted conversation is left out of the total.
    EXPECT_EQ(second["unreadTotal"].toInt(), 1);

    // No message is sent here. A new nickname changes what the list shows, so it has to change the
    // version as well.
    server.world().account(peers[8]).nick = "新名字";
    EXPECT_FALSE(since(second)["unchanged"].toBool());
}

TEST_F(ChatEndpoints, RightsFollowRoles) {
    const Id manager = chat.addUser("管理员");
    const Id stranger = chat.addUser("外人");
    chat::Group& group = chat.addGroup(me, {manager, peer});
    const Fields::Pair inGroup{"groupid", text(group.id)};
    // A group's conversation is addressed by the negated group id, while the group routes take the
    // id itself.
    const Fields::Pair inChat{"chatlinkid", text(-group.id)};
    post(me, "/group/manager.tio_x", {inGroup, {"uid", text(manager)}, {"grouprole", "3"}});
    const QString owners = text(chat.say(me, toGroup(group.id), "群主的话"));
    const QString members = text(chat.say(peer, toGroup(group.id), "成员的话"));

    const struct {
        Id uid;
        QString path;
        Fields form;
        QString refusal;
    } cases[] = {
        {stranger, "/chat/joinGroup.tio_x", {inGroup, {"uids", text(stranger)}}, "你不在群组成员里"},
        {stranger, "/chat/oper.tio_x", {{"chatlinkid", chat.linkId(me, toUser(peer))}, {"oper", "1"}}, "会话不存在"},
        {peer, "/group/modifyName.tio_x", {inGroup, {"name", "新"}}, "只有群主或管理员可以操作"},
        {manager, "/chat/delGroup.tio_x", {inGroup}, "只有群主可以操作"},
        {manager, "/chat/kickGroup.tio_x", {inGroup, {"uids", text(me)}}, "没有权限操作该成员"},
        {manager, "/chat/msgOper.tio_x", {inChat, {"mids", owners}, {"oper", "9"}}, "没有权限撤回该消息"},
        {manager, "/pcmsg/editTextMsg.tio_x", {inChat, {"mid", members}, {"text", "改"}}, "只能编辑自己的消息"},
        {manager, "/chat/msgOper.tio_x", {inChat, {"mids", members}, {"oper", "9"}}, ""},
        {me, "/chat/leaveGroup.tio_x", {inGroup}, ""},
        {manager, "/chat/delGroup.tio_x", {inGroup}, ""},
        {peer, "/chat/leaveGroup.tio_x", {inGroup}, "本群已解散"},
    };
    // The cases share one group and run in order, so they can't be rearranged freely. The
    // manager's attempt to dissolve the group is refused while the owner is in it, succeeds after
    // the owner has left, and makes the last case meet a dissolved group. An empty refusal means
    // that the request must succeed.
    for (const auto& [uid, path, form, refusal] : cases) {
        EXPECT_EQ(refusalOf(uid, path, form), refusal) << path.toStdString();
    }
}

TEST_F(ChatEndpoints, PeopleJoinByReviewAndByImport) {
    chat::Group& group = chat.addGroup(me, {});
    const Fields::Pair inGroup{"groupid", text(group.id)};
    post(me, "/group/modifyReview.tio_x", {inGroup, {"mode", "1"}});
    post(peer, "/group/applyJoinGroup.tio_x", {inGroup, {"applyType", "2"}});
    EXPECT_EQ(get(peer, "/group/searchByGroupNo.tio_x", {{"groupNo", group.number}})["hasApply"].toInt(), 1);
    // The application's id is taken from the owner's list, since the applicant's own request
    // doesn't supply it here.
    const Fields approval{{"aid", column(get(me, "/group/applyJoinList.tio_x", {inGroup})["list"], "id").first()},
                          {"status", "1"}};
    // The applicant isn't a member yet and so can't approve the application. The same fields
    // succeed when the owner sends them.
    EXPECT_EQ(refusalOf(peer, "/group/dealApplyJoinGroup.tio_x", approval), "你不在群组成员里");
    post(me, "/group/dealApplyJoinGroup.tio_x", approval);

    // The owner and the approved peer fill two of the three places, which leaves one for the
    // import. 甲 takes it, the peer is already a member, 404 is no known user, and 乙 has to wait.
    // The results come grouped by outcome and not in the order of the batch.
    group.capacity = 3;
    const Id batch = chat.addImportBatch("一批", {peer, chat.addUser("甲"), chat.addUser("乙"), 404});
    const Fields run{inGroup, {"batchId", text(batch)}, {"requestId", "r1"}};
    const QJsonValue result = post(me, "/chat/batchGroupImportExecute.tio_x", run);
    EXPECT_EQ(column(result["items"], "result_code"),
              (QStringList{"imported", "already_member", "unavailable", "pending"}));
    // Repeating the request id must return the first result. A fresh run would report 甲 as a
    // member already.
    EXPECT_EQ(post(me, "/chat/batchGroupImportExecute.tio_x", run), result);
    EXPECT_EQ(column(get(me, "/chat/groupUserList.tio_x", {inGroup})["list"], "nick"),
              (QStringList{"林晓", "陈远", "甲"}));
}

TEST_F(ChatEndpoints, AFriendshipRunsFromRequestToDeletion) {
    const Id other = chat.addUser("王琪");
    // The remark name is what the applicant calls the other side, so 小林 later appears in the
    // applicant's list and not in that of the user who accepts.
    const Fields request{{"touid", text(me)}, {"greet", "你好"}, {"toremarkname", "小林"}};
    post(other, "/chat/friendApply.tio_x", request);
    // The first request is still waiting for an answer, so an identical second one is refused.
    EXPECT_NE(refusalOf(other, "/chat/friendApply.tio_x", request), "");
    const Fields::Pair applyId{"applyid", column(get(me, "/chat/applyList.tio_x"), "id").first()};
    // Only the receiver may accept. The applicant is told that the request doesn't exist, although
    // the id is right.
    EXPECT_EQ(refusalOf(other, "/chat/dealApply.tio_x", {applyId}), "好友申请不存在");
    post(me, "/chat/dealApply.tio_x", {applyId});
    EXPECT_EQ(column(get(other, "/chat/list"), "name"), QStringList{"小林"});

    const QString label = text(post(me, "/friend/addLabel.tio_x", {{"labelname", "同事"}})["id"].toInteger());
    post(me, "/friend/addLabelForFriend.tio_x", {{"uids", text(other)}, {"labelid", label}});
    EXPECT_EQ(column(get(me, "/friend/labelList.tio_x"), "num"), QStringList{"1"});
    post(me, "/chat/delFriend.tio_x", {{"touid", text(other)}});
    // Ending the friendship also takes the friend out of the label, but the label itself stays,
    // with a count of 0.
    EXPECT_EQ(column(get(me, "/friend/labelList.tio_x"), "num"), QStringList{"0"});
    EXPECT_FALSE(chat.messenger.maySend(other, toUser(me)));
}

TEST_F(ChatEndpoints, ChunksMergeInAnyOrderAndTheVideoIsThenReused) {
    const QByteArray video = chat::samples::video(1, 2);
    const QByteArrayList chunks{video.left(1000), video.mid(1000)};
    const Fields::Pair link{"chatlinkid", chat.linkId(me, toUser(peer))};
    // Runs a whole upload under the declared digest and returns its media id, ready to be put into
    // the next request. The digest is passed in so that a wrong one can be declared for the same
    // bytes.
    const auto upload = [&](const QString& digest) {
        const QJsonValue begun = post(me, "/chat/initUpload.tio_x",
                                      {link,
                                       {"filename", "a.avi"},
                                       {"fileSize", text(video.size())},
                                       {"totalChunks", "2"},
                                       {"fileSha256", digest}});
        const Fields::Pair mediaId{"mediaId", text(begun["mediaId"].toInteger())};
        // The second chunk goes first, so the merge has to follow the chunk index and not the
        // order of arrival.
        for (const int index : {1, 0}) {
            post(me, "/chat/uploadChunk.tio_x",
                 {mediaId, {"chunkIndex", text(index)}, {"chunkSha256", digestOf(chunks[index])}},
                 {{.field = "uploadFile", .content = chunks[index]}});
        }
        return mediaId;
    };
    // Each chunk matches its own digest, but the merged bytes don't match the declared one. The
    // upload therefore has to end in status 3 even though no chunk was at fault.
    EXPECT_EQ(get(me, "/chat/uploadStatus.tio_x", {upload(digestOf("other"))})["status"].toInt(), 3);

    post(me, "/chat/sendMediaMsg.tio_x", {upload(digestOf(video))});
    const QJsonObject payload = payloadOf(chat.messages(peer, toUser(me)).value(0));
    // The link in the message must lead to the exact bytes, which also shows that the chunks were
    // joined in the right order.
    EXPECT_EQ(server.family<Media>().find(payload["url"].toString())->content.bytes(), video);
    EXPECT_EQ(payload["seconds"].toInt(), 2);

    // No bytes are sent this time. Digest and size are enough to find the stored video, and the
    // asset id from the answer is what the send request needs in addition.
    Fields asset{link, {"contenttype", "5"}, {"sha256", digestOf(video)}, {"filesize", text(video.size())}};
    const QJsonValue prepared = post(me, "/mediaasset/prepare.tio_x", asset);
    EXPECT_EQ(prepared["state"].toString(), "ready");
    asset.add("assetid", prepared["assetid"].toString());
    post(me, "/mediaasset/send.tio_x", asset);
    // Equal payloads mean that the second message points to the same stored file as the first.
    EXPECT_EQ(payloadOf(chat.messages(peer, toUser(me)).value(1)), payload);
}

TEST_F(ChatEndpoints, AForwardJobPausesAndCountsItsFailures) {
    const Id mid = chat.say(peer, toUser(me), "请转发");
    const Id friendId = chat.addFriend(me, "王琪");
    // At this pace the job can't finish within one step, which leaves room to pause it between the
    // two recipients.
    chat.forwards.pace = 1;
    const QJsonValue job = post(me, "/chat/msgForward.tio_x",
                                {{"chatlinkid", chat.linkId(me, toUser(peer))},
                                 {"mids", text(mid)},
                                 {"uids", text(chat.addUser("外人")) + u',' + text(friendId)}});
    const Fields jobId{{"jobid", job["jobId"].toString()}};
    const auto poll = [&] { return get(me, "/chat/msgForwardStatus.tio_x", jobId)["status"].toString(); };

    EXPECT_EQ(poll(), "running");
    post(me, "/chat/msgForwardPause.tio_x", jobId);
    EXPECT_EQ(poll(), "paused");
    EXPECT_TRUE(chat.messages(friendId, toUser(me)).isEmpty());
    post(me, "/chat/msgForwardResume.tio_x", jobId);
    // One recipient failed and one was served, so the job ends as partial and not as a plain
    // success.
    EXPECT_EQ(poll(), "partial");
    EXPECT_EQ(column(get(friendId, "/chat/searchMessages.tio_x", {{"searchkey", "转发"}})["list"], "chat_name"),
              QStringList{"林晓"});
}

TEST_F(ChatEndpoints, ABroadcastReachesThoseWhoCanReceiveItAndIsRecorded) {
    const chat::Group& group = chat.addGroup(peer, {me});
    // The second user is no friend of the sender. The broadcast still goes out to the others, and
    // the record names 陈远 alone.
    const Fields form{
        {"uids", text(peer) + u',' + text(chat.addUser("外人"))}, {"groupids", text(group.id)}, {"contenttype", "4"}};
    const QList<Upload> voice{{.field = "file", .fileName = "a.wav", .content = chat::samples::voice(3)}};
    post(me, "/chat/sendGroupMsg.tio_x", form, voice);
    EXPECT_EQ(payloadOf(chat.messages(peer, toUser(me)).value(0))["seconds"].toInt(), 3);
    // The peer gets the voice message twice, once directly and once through the group.
    EXPECT_EQ(column(get(peer, "/chat/list"), "msgresume"), (QStringList{"[语音]", "[语音]"}));

    const QJsonValue records = get(me, "/chat/msgGroupList.tio_x")["groupMsgs"];
    EXPECT_EQ(column(records, "nicks") + column(records, "groups"), (QStringList{"陈远", "项目组"}));
    get(me, "/chat/delGroupMsg.tio_x", {{"ids", column(records, "id").first()}});
    EXPECT_TRUE(get(me, "/chat/msgGroupList.tio_x")["groupMsgs"].toArray().isEmpty());

    // Lowered only now, so that the same form and file that were just accepted are refused for
    // their size alone.
    chat.uploads.sizeLimit = 100;
    EXPECT_EQ(refusalOf(me, "/chat/sendGroupMsg.tio_x", form, voice), "文件过大");
}

TEST_F(ChatEndpoints, AStickerIsKeptOnceAmongTheFavorites) {
    const Fields sticker{{"stickerId", "s1"}, {"remoteUrl", "/media/1.png"}, {"content", "{}"}};
    const QJsonValue id = post(me, "/user/addAccountSticker", sticker);
    // The route is called once without and once with its suffix. Both calls have to reach the same
    // favorite and return the same id.
    EXPECT_EQ(post(me, "/user/addAccountSticker.tio_x", sticker), id);
    post(me, "/user/addCollect", {{"fromType", "1"}, {"fromId", text(peer)}, {"category", "1"}, {"content", "{}"}});
    // Category 6 lists the sticker but not the other favorite, while the empty category used below
    // doesn't filter.
    EXPECT_EQ(column(post(me, "/user/collectList", {{"category", "6"}})["list"], "id"),
              QStringList{text(id.toInteger())});

    post(me, "/user/delCollect", {{"cid", text(id.toInteger())}});
    EXPECT_EQ(column(post(me, "/user/collectList", {{"category", ""}})["list"], "fromName"), QStringList{"陈远"});
}

TEST_F(ChatEndpoints, TheSeedFillsEveryListOfBothDemonstrationAccounts) {
    seedEnterprise(chat);
    for (const Id uid : {kFirstDemoUid, kSecondDemoUid}) {
        const QJsonValue conversations = get(uid, "/chat/list");
        // An empty preview would betray a conversation without a message or with a kind of message
        // that has no preview text.
        EXPECT_FALSE(column(conversations, "msgresume").contains(""));
        for (const QString& avatar : column(conversations, "avatar")) {
            EXPECT_TRUE(server.family<Media>().find(avatar)->content.bytes().startsWith("\x89PNG"));
        }
        for (const QJsonValue& list :
             {conversations, get(uid, "/chat/mailList")["fd"], get(uid, "/chat/applyList.tio_x"),
              get(uid, "/friend/labelList.tio_x"), get(uid, "/user/noticeList"),
              get(uid, "/chat/msgGroupList.tio_x")["groupMsgs"], post(uid, "/user/collectList", {})["list"]}) {
            EXPECT_GE(list.toArray().size(), 3);
        }
    }
    std::set<ContentType> kinds;
    qint64 time = 0;
    for (const chat::Message& message : chat.messages(kFirstDemoUid, toUser(kSecondDemoUid))) {
        kinds.insert(message.type);
        // The exchange hands back the previous time and stores the current one, so each message
        // must be strictly later than the one before. After the loop, time holds that of the last
        // message, which may not lie ahead of the fixture's clock.
        EXPECT_GT(message.time, std::exchange(time, message.time));
    }
    EXPECT_EQ(kinds.size(), 8U);
    EXPECT_LE(time, now.toMSecsSinceEpoch());
}

TEST_F(ChatEndpoints, TheBusyAccountListsItsConversationsUnderDistinctNamesWithTheLongOneNewest) {
    const Account& busy = seedBusyAccount(chat, {.conversations = 120, .messages = 90});
    const QJsonValue conversations = get(busy.id, "/chat/list");
    const QStringList names = column(conversations, "name");
    ASSERT_EQ(names.size(), 120);
    // The set drops duplicates, so it keeps its size of 120 only if no two names are equal.
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), 120);
    EXPECT_EQ(names.first(), "苏婉清");
    EXPECT_EQ(std::ranges::count(column(conversations, "chatmode"), "2"), 2);

    // Hides the fixture's peer on purpose of this test: it is the partner in the first
    // conversation listed, the one with the 90 messages.
    const Id peer = conversations[0]["bizid"].toInteger();
    std::set<ContentType> kinds;
    qint64 time = 0;
    const QList<chat::Message> messages = chat.messages(busy.id, toUser(peer));
    for (const chat::Message& message : messages) {
        kinds.insert(message.type);
        EXPECT_GT(message.time, std::exchange(time, message.time));
    }
    EXPECT_EQ(messages.size(), 90);
    EXPECT_EQ(kinds, (std::set{ContentType::Text, ContentType::File, ContentType::Image}));
    EXPECT_LE(time, now.toMSecsSinceEpoch());
    EXPECT_EQ(conversations[0]["notreadcount"].toInteger(), 0);
}

} // namespace
} // namespace standin
