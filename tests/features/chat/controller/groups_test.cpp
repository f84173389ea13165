/*
 * Checks how the client follows a group's state: who may send and how often, who belongs to it,
 * and how long its settings are reused. Changes made through the server's group calls are
 * announced to the client, while writes to the group's own fields are not, and the tests use the
 * difference to show what the client learns from a push and what it must ask for or be refused.
 * Cutting the socket around a change makes the client miss its announcement. The clock stands
 * still unless a test moves it, so that cooldowns can be checked to the millisecond.
 */
#include "features/chat/controller/controller_fixture.h"

#include <algorithm>
#include <optional>

namespace quorvia::testing {
namespace {

using standin::chat::Mute;

// The client is not started here, so that a test can first set the group's intervals or roles.
class Groups : public ControllerTest {
protected:
    // Needs a started client. It waits for the settings, so that a test does not change the group
    // while they are still being read for the first time.
    void enter() {
        app.open(toGroup(group.id));
        waitUntil([this] { return app->groupSettingsSnapshot(*app->activeChat()).has_value(); });
    }

    /// Why a text cannot be sent now; empty when it went out.
    QString refusal() {
        // The round trip lets announcements already sent arrive first. A text that is not refused
        // really goes out, and so starts any send interval.
        app.roundTrip();
        return app->sendText("你好") ? QString() : app->error().value();
    }

    bool isListed() const {
        return std::ranges::any_of(app->chats(),
                                   [this](const KivChat& entry) { return entry.groupid() == text(group.id); });
    }

    // A reference to the server's own group: a write to its fields takes effect there without a
    // push.
    standin::chat::Group& group = chat.addGroup(peer, {me});
};

TEST_F(Groups, TheCreatorOwnsTheGroupUntilDissolvingIt) {
    app.start();
    await(app->ensureHomeDirectoryLoaded());
    const KivChat created = await(app->createGroup(app->contacts(), "周会"));
    EXPECT_EQ(app->activeChat()->name(), "周会");
    EXPECT_EQ(app->currentGroupRole(), GroupRole::kOwner);
    EXPECT_EQ(app->groups().first().name, "周会");

    await(app->dissolveGroup(created.groupid().value()));
    EXPECT_TRUE(app->groupConversationRetired(created));
    EXPECT_EQ(app->activeChat(), std::nullopt);
    // The fixture's group is what remains in both lists.
    EXPECT_THAT(app->chats(), SizeIs(1));
    EXPECT_THAT(app->groups(), SizeIs(1));

    config.turn("isOpenCreateGroup", false);
    await(app->loadClientSwitches());
    EXPECT_EQ(awaitFailure(app->createGroup(app->contacts(), "周会")).message(), "企业管理员已关闭创建群聊功能");
}

TEST_F(Groups, AMemberIsHeldBackByMutesSuspensionAndCurfew) {
    app.start();
    enter();
    chat.groups.muteAll(group, true);
    EXPECT_EQ(refusal(), "群禁言中");
    chat.groups.muteMember(group, peer, me, Mute::Permanent);
    // Both mutes are in force now, and the user's own is the one told.
    EXPECT_EQ(refusal(), "你已被禁言");
    chat.groups.muteAll(group, false);
    chat.groups.muteMember(group, peer, me, Mute::None);
    chat.groups.suspend(group, true);
    EXPECT_EQ(refusal(), "本群已封停，暂时无法发送消息");
    // The suspension also leaves a line in the conversation, apart from the refusal.
    EXPECT_EQ(app.texts().last(), "本群已封停");
    chat.groups.suspend(group, false);

    chat.state.curfew.active = true;
    await(app->loadClientSwitches());
    EXPECT_EQ(refusal(), chat.state.curfew.notice);
    EXPECT_EQ(awaitFailure(app->sendFile(newFile("a.txt", "a"), "a.txt")).message(), chat.state.curfew.notice);
    chat.state.curfew.active = false;
    await(app->loadClientSwitches());
    EXPECT_EQ(refusal(), "");
}

TEST_F(Groups, AMuteThatOnlyTheServerKnowsFailsTheMessage) {
    app.start();
    enter();
    // Set without an announcement, so the client lets the text go and the server's refusal ends up
    // on the message.
    group.allMuted = true;
    EXPECT_EQ(app.say("你好").raw()["lastSendError"], Json("本群已禁言"));
}

TEST_F(Groups, AMuteLiftedWhileOfflineIsForgotten) {
    app.start();
    enter();
    chat.groups.muteAll(group, true);
    EXPECT_EQ(refusal(), "群禁言中");
    app.cutSocket();
    // Lifted while the socket is cut, so the client has to find out after it reconnects.
    chat.groups.muteAll(group, false);
    app.waitUntilConnected();
    waitUntil([&] { return !app->groupMuteComposerNotice(*app->activeChat()); });
}

TEST_F(Groups, MutesAnnouncedBeforeALostConnectionYieldToTheServer) {
    app.start();
    enter();
    // The group's profile cannot be read, so only the announcements tell of the mutes.
    standin::Script& profile = server.script("/chat/group.tio_x").reply(Reply::fail("群资料暂不可用")).always();
    chat.groups.muteAll(group, true);
    EXPECT_EQ(refusal(), "群禁言中");
    chat.groups.muteMember(group, peer, me, Mute::Permanent);
    EXPECT_EQ(refusal(), "你已被禁言");

    app.cutSocket();
    chat.groups.muteAll(group, false);
    chat.groups.muteMember(group, peer, me, Mute::None);
    // The profile can be read again before the client reconnects, so that the server's word can
    // replace the mutes known from the announcements.
    profile.cancel();
    app.waitUntilConnected();
    app.roundTrip();
    EXPECT_EQ(refusal(), "");
}

TEST_F(Groups, AReconnectLeavesABannerThatIsNotAboutTheConnection) {
    app.start();
    enter();
    chat.groups.suspend(group, true);
    // The refused text also puts up the banner that has to outlast the reconnect.
    EXPECT_EQ(refusal(), "本群已封停，暂时无法发送消息");
    app.cutSocket();
    app.waitUntilConnected();
    app.roundTrip();
    EXPECT_EQ(app->error(), "本群已封停，暂时无法发送消息");
}

TEST_F(Groups, FrequenciesAndRateLimitsCountDown) {
    group.messageIntervalMs = 3000;
    group.stickerIntervalMs = 5000;
    app.start();
    enter();
    app.say("一");
    EXPECT_EQ(refusal(), "你发送消息太快了，还有3秒才可以发送消息");
    clock.advance(2999ms);
    // One millisecond is left of the three seconds, and the rest is rounded up to a whole second.
    EXPECT_EQ(app->groupSendCooldownSeconds(), 1);
    clock.advance(1ms);

    // The client still goes by 3 seconds, which have just passed, so it sends and the server
    // refuses. Of the new 10 seconds 3 are over, which leaves a cooldown of 7.
    group.messageIntervalMs = 10'000;
    app.say("太快");
    EXPECT_THAT(app.texts(), ElementsAre("一"));
    EXPECT_EQ(app->groupSendCooldownSeconds(), 7);
    clock.advance(7s);

    const QString sticker = newFile("笑.png", "png");
    EXPECT_TRUE(await(app->sendSticker(sticker, "笑.png")));
    EXPECT_EQ(awaitFailure(app->sendSticker(sticker, "笑.png")).message(), "自定义表情发送过快，还有5秒才可以发送");
}

TEST_F(Groups, RemovalAndReadmissionFollowTheNewestEvent) {
    app.start();
    enter();
    const qint64 removedAt = clock.nowMs();
    chat.groups.kick(group, peer, {me});
    app.roundTrip();
    EXPECT_EQ(app->activeChat(), std::nullopt);
    // A message that arrives after the removal must not bring the group back into the list.
    receive(607, {{"groupid", group.id}, {"mid", 1}, {"uid", peer}, {"c", "迟到的"}});
    // Dated one millisecond before the removal, so it is outdated although it arrives later.
    receive(750, {{"oper", 7}, {"g", group.id}, {"t", removedAt - 1}, {"chatItems", Json::object({{"linkflag", 1}})}});
    EXPECT_FALSE(isListed());

    clock.advance(1s);
    // The reload that the removal set off must not overlap the readmission.
    await(app->refresh());
    chat.groups.add(group, {me});
    app.roundTrip();
    // Carries the time of the removal, and so is older than the readmission a second later and
    // must not undo it.
    receive(6, {{"oper", 6}, {"g", group.id}, {"t", removedAt}, {"chatItems", Json::object({{"linkflag", 2}})}});
    EXPECT_TRUE(isListed());

    await(app->leaveGroup(text(-group.id)));
    EXPECT_FALSE(isListed());
    EXPECT_FALSE(group.has(me));
}

TEST_F(Groups, AnActivationListsOnlyTheUsersOwnLink) {
    app.start();
    // The peer's link comes first and must leave the list at 1; the user's own then makes it 2.
    for (const Id owner : {peer, me}) {
        const Json items =
            Json::object({{"uid", owner}, {"chatmode", 2}, {"linkflag", 1}, {"status", 1}, {"bizid", 77}});
        receive(700, {{"oper", 4}, {"actflag", 1}, {"chatItems", items}});
        EXPECT_THAT(app->chats(), SizeIs(owner == me ? 2 : 1));
    }
}

TEST_F(Groups, OpeningAGroupThatTheUserLeftRetiresIt) {
    app.start();
    const KivChat listed = app.chatWith(toGroup(group.id));
    // Taken out without a push, so the conversation is still listed when it is opened.
    group.members.erase(me);
    app->openChat(listed);
    waitUntil([&] { return app->groupConversationRetired(listed); });
    EXPECT_EQ(app->activeChat(), std::nullopt);
}

TEST_F(Groups, SettingsAreReusedForTwoMinutesAndCountApplications) {
    group.members[me].role = standin::chat::Role::Manager;
    app.start();
    const KivChat listed = app.chatWith(toGroup(group.id));
    await(app->preloadGroupSettings(listed));
    chat.groups.apply(group, {.groupId = group.id, .source = peer, .applicants = {chat.addUser("周宁")}});
    app.roundTrip();
    EXPECT_EQ(app->groupJoinApplicationRevision(), 1);
    // The push has raised the revision, but settings within their two minutes are answered as they
    // were loaded, with 0 applications. Once 120 seconds have passed they are read again and show
    // 1.
    EXPECT_EQ(await(app->preloadGroupSettings(listed))->pendingApplicationCount, 0);
    clock.setNow(clock.now() + 120s);
    EXPECT_EQ(await(app->preloadGroupSettings(listed))->pendingApplicationCount, 1);
}

} // namespace

} // namespace quorvia::testing
