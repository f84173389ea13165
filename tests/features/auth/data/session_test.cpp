/*
 * Follows a session from sign-in to its end: by password or SMS code, through retries while the
 * server is busy, through approval of a new device, and out by logout, expiry or cancelling the
 * account. Signing in takes two steps, the login request and then the current user's record, and a
 * session exists only after both. Many tests hold a reply, change who is signed in and then
 * release it, since a late answer must not touch the session that is there by then. Time is driven
 * by a fake clock, so waits pass only when a test advances it.
 */
#include "features/auth/data/login_admission.h"
#include "features/auth/domain/auth_errors.h"
#include "standin/account/devices.h"
#include "standin/account/sign_in.h"
#include "standin/account/sms.h"
#include "support/auth/auth_fixture.h"

namespace quorvia::testing {
namespace {

const QString kLogin = "/login.tio_x";
const QString kCurrentUser = "/user/curr";

class Sessions : public AuthTest {
protected:
    Task<> login() { return state().login(me.loginName, me.password); }
    [[nodiscard]] QString smsCode() { return server.family<standin::Sms>().lastCode(me.phone); }
    [[nodiscard]] bool isSignedOut() const {
        // Signing out has to clear three places: the session in memory, its stored copy and the
        // cookie.
        return !state().session() && !window.stored("kiv.session") && !await(api().cookieValue());
    }
};

TEST_F(Sessions, APasswordSignInSendsOnlyTheDigestAndShowsTheUserOnce) {
    // Records the state at every change signal. Exactly two are expected, so the end of being busy
    // and the new session must be announced together, with no state between them.
    QList<std::pair<bool, bool>> busyAndSignedIn;
    QObject listener;
    QObject::connect(&state(), &KivAppState::changed, &listener,
                     [&] { busyAndSignedIn.append({state().busy(), state().session().has_value()}); });
    await(state().login("  linxiao ", "secret-1"));

    EXPECT_EQ(sentForm(kLogin), "loginname=linxiao&pd5=92e088af76fde4d46643f8244df5b2e6&authcode=");
    EXPECT_EQ(state().session()->userId, me.uid());
    EXPECT_EQ(storedSession(), state().session());
    EXPECT_EQ(busyAndSignedIn, (QList<std::pair<bool, bool>>{{true, false}, {false, true}}));
}

TEST_F(Sessions, AFailedSignInLeavesNobodySignedIn) {
    EXPECT_EQ(failureOf(state().login(" ", "secret-1")), "请输入账号");
    // Length is counted in UTF-16 units: nine emoji are 18 units and therefore too long, although
    // they are only nine characters.
    for (const QString& password : {QString(5, u'x'), QString(17, u'x'), QString("😀").repeated(9)}) {
        EXPECT_EQ(failureOf(state().login("linxiao", password)), "密码为6-16位");
    }
    EXPECT_EQ(server.count(kLogin), 0);

    EXPECT_EQ(failureOf(state().login("linxiao", "secret-2")), "账号或密码不正确");
    // The login itself is accepted here, but the user's record names nobody, so no session may
    // come of it.
    server.script(kCurrentUser).reply(Reply::ok());
    EXPECT_EQ(awaitFailure<AuthExpiredException>(login()).message(), "登录状态未建立，请重新登录");
    EXPECT_FALSE(state().session() || state().busy() || window.stored("kiv.session"));
}

TEST_F(Sessions, AnSmsCodeSignsInWithoutAPassword) {
    EXPECT_EQ(failureOf(repository().sessions().sendLoginSmsCode("13900000000")), "该手机号尚未注册");
    EXPECT_EQ(server.count("/sms/send.tio_x"), 0);

    await(repository().sessions().sendLoginSmsCode(" 13800000001 "));
    EXPECT_EQ(server.lastRequest("/sms/send.tio_x").query.text(),
              "p_is_pc=1&biztype=3&mobile=13800000001&captchaVerification=&type=login&smsType=login");
    EXPECT_EQ(failureOf(state().login(me.phone, "", "000000")), "验证码不正确");
    // With a code given, the password is neither checked nor sent: "x" would be too short, and pd5
    // goes out empty.
    await(state().login(me.phone, "x", smsCode()));
    EXPECT_EQ(sentForm(kLogin), "loginname=13800000001&pd5=&authcode=" + smsCode());
    EXPECT_EQ(state().session()->userId, me.uid());
}

TEST_F(Sessions, ABusyServerIsAskedAgainAtEachStepUntilItAdmits) {
    server.script(kLogin).reply(Reply::rateLimited(30));
    server.script(kCurrentUser).reply(Reply::busy(2));
    const QString key = "linxiao:" + await(api().stableDeviceId());
    const auto signIn = login();

    // The server's 30 seconds are used as they are, while its 2 seconds are raised to a minimum of
    // 4. The second step has its own key suffix and counts its attempts from 1 again, so its
    // jitter differs from the first step's.
    const qint64 delays[] = {30'000 + nativeLoginAdmissionStableJitterMilliseconds(key, 1),
                             4'000 + nativeLoginAdmissionStableJitterMilliseconds(key + ":current", 1)};
    for (qsizetype step = 0; step < 2; ++step) {
        // The wait must have begun before the clock moves; time advanced earlier would not count
        // towards it.
        waitUntil([&] { return log.milestones("native_login_admission_wait").size() > step; });
        EXPECT_EQ(log.milestones("native_login_admission_wait").last()["details"]["delayMs"], delays[step]);
        EXPECT_TRUE(state().busy());
        clock.advance(std::chrono::milliseconds(delays[step]));
    }
    await(signIn);
    EXPECT_EQ(server.count(kLogin), 2);
}

// A server that let the sign-in through late still gets its full ten minutes to let the user's record through.
TEST_F(Sessions, EachStepOfASignInHasItsOwnTenMinutes) {
    // The sign-in is held back for six to ten minutes, and then the user's record for four to eight.
    const QString key = me.loginName + ":" + await(api().stableDeviceId());
    // The jitter depends on the device id, so the number of refusals is worked out rather than
    // fixed. Jitters of 25513 and 48034 ms, for example, would make two waits of 313547 ms
    // together, still below 360000, and call for a third.
    int throttles = 0;
    for (qint64 held = 0; held < 360'000;) {
        held += 120'000 + nativeLoginAdmissionStableJitterMilliseconds(key, ++throttles);
    }
    server.script(kLogin).reply(Reply::rateLimited(120)).times(throttles);
    server.script(kCurrentUser).reply(Reply::rateLimited(120)).times(2);
    const Task<> signIn = login();
    // Small steps are needed because each wait starts only after the reply to the attempt before
    // it. Both steps together take at least six plus four minutes, so a ten-minute limit shared
    // between them would run out.
    clock.advanceUntil([&] { return signIn.isDone(); }, 1s, 30min);
    EXPECT_NO_THROW(await(signIn));
    EXPECT_EQ(server.count(kCurrentUser), 3);
}

class Admission : public ::testing::Test {
protected:
    /// How often an operation that always fails like that is tried.
    int attemptsWith(const ApiException& failure, Random& random) {
        int attempts = 0;
        const Duration start = clock.elapsed();
        const auto task = retryNativeLoginAdmission(LoginAdmission({}, clock, random), [&] {
            ++attempts;
            const Completer<> attempt;
            attempt.fail(failure);
            return attempt.task();
        });
        task.whenDone([&] { took = clock.elapsed() - start; });
        clock.advance(1h);
        EXPECT_EQ(failureOf(task), failure.message());
        return attempts;
    }

    FakeClock clock;
    Duration took{};
};

TEST_F(Admission, GivesUpByTheKindOfFailure) {
    // Zero jitter makes the expected durations exact.
    struct NoJitter final : Random {
        qint64 below(qint64) override { return 0; }
    } random;
    // A 2-second hint is raised to 4, and 36 tries have 35 waits between them, 140 seconds in all.
    // With 290 seconds, tries fall at 0, 290 and 580; the next wait is cut short at 600 and no
    // fourth try follows. Connection failures get six tries, 6 seconds apart. The two 503 errors
    // have either the code 42901 or a retry time, and neither alone earns a retry, even though
    // both are marked recoverable.
    const std::tuple<ApiException, int, Duration> cases[] = {
        {ApiException::rateLimited(2s), 36, 35 * 4s},
        {ApiException::rateLimited(290s), 3, 600s},
        {ApiException::connectionFailure(), 6, 5 * 6s},
        {ApiException("繁忙", {.recoverable = true, .code = 42901, .statusCode = 503}), 1, 0s},
        {ApiException("故障", {.recoverable = true, .code = 1, .statusCode = 503, .retryAfter = 5s}), 1, 0s},
        {ApiException("密码错误"), 1, 0s},
    };
    for (const auto& [failure, attempts, duration] : cases) {
        EXPECT_EQ(attemptsWith(failure, random), attempts) << failure.what();
        EXPECT_EQ(took, duration) << failure.what();
    }
}

TEST_F(Admission, JitterIsStableOverUtf16Units) {
    EXPECT_EQ(nativeLoginAdmissionStableJitterMilliseconds("abc", 1), 25513);
    EXPECT_EQ(nativeLoginAdmissionStableJitterMilliseconds("abc", 2), 48034);
    // The emoji is a surrogate pair, so this key has three units. Hashing code points or UTF-8
    // bytes instead would change the delays.
    EXPECT_EQ(nativeLoginAdmissionStableJitterMilliseconds("林😀", 12), 74514);
}

TEST_F(Sessions, SigningOutNeedsNoServer) {
    await(login());
    await(state().logout());
    EXPECT_EQ(sentForm("/logout.tio_x"), "pushPlatform=desktop");
    EXPECT_TRUE(server.world().sessionsOf(me.id).isEmpty());

    await(login());
    // With the server gone the logout request can't succeed, yet the local session must still be
    // cleared.
    server.listener().stop();
    await(state().logout());
    EXPECT_TRUE(isSignedOut());
}

// Otherwise the slower one could end the session of whoever signs in after the faster one.
TEST_F(Sessions, TwoSignOutsAreOne) {
    await(login());
    standin::Script& slow = server.script("/logout.tio_x").hold();
    const auto first = heldAt(slow, [&] { return state().logout(); });
    // The first sign-out is still waiting for its reply, so this call has to join it instead of
    // sending a second request.
    const auto second = state().logout();
    slow.release();
    await(whenAll(first, second));
    EXPECT_EQ(server.count("/logout.tio_x"), 1);
    EXPECT_TRUE(isSignedOut());
}

TEST_F(Sessions, OnlyTheServersWordConfirmsAnExpiry) {
    // With nobody signed in, the answer is yes at once, without asking the server.
    EXPECT_TRUE(await(state().confirmAndHandleSessionExpired()));
    EXPECT_EQ(server.count(kCurrentUser), 0);

    await(login());
    me.nick = "林晓雯";
    EXPECT_FALSE(await(state().confirmAndHandleSessionExpired()));
    EXPECT_EQ(state().session()->nick, "林晓雯");
    EXPECT_EQ(storedSession().nick, "林晓雯");

    // Neither a reply that names nobody nor a server that can't be reached proves an expiry, so
    // the session stays and can still be restored from its stored copy.
    server.script(kCurrentUser).reply(Reply::ok());
    EXPECT_FALSE(await(state().confirmAndHandleSessionExpired()));
    server.listener().stop();
    EXPECT_FALSE(await(inTime(state().confirmAndHandleSessionExpired())));
    EXPECT_EQ(await(inTime(repository().sessions().restoreSession())), state().session());

    server.listener().start();
    server.world().endSessionsOf(me.id);
    // A plain refresh leaves the session in place even when the server has ended it. Only the
    // confirming call signs the user out.
    await(state().refreshCurrentSession());
    EXPECT_TRUE(state().session());
    EXPECT_TRUE(await(state().confirmAndHandleSessionExpired()));
    EXPECT_TRUE(isSignedOut());
}

TEST_F(Sessions, ALateAnswerNeverBringsAnEarlierUserBack) {
    const std::pair<QString, std::function<Task<>()>> operations[] = {
        {kCurrentUser, [&] { return state().refreshCurrentSession(); }},
        {kCurrentUser, [&] { return settled(state().confirmAndHandleSessionExpired()); }},
        {kCurrentUser, [&] { return state().updateNickname("新名字"); }},
        {"/user/info.tio_x", [&] { return state().updateAvatar({.bytes = "\x89PNG", .name = "a.png"}); }},
    };
    for (const auto& [path, operation] : operations) {
        // Each operation runs once with nobody signed in afterwards and once with another user.
        // Both cases matter: a late answer could revive a session after logout or overwrite the
        // next user's.
        for (const bool anotherSignsIn : {false, true}) {
            await(login());
            standin::Script& slow = server.script(path).hold();
            const Task<> late = heldAt(slow, operation);
            await(state().logout());
            if (anotherSignsIn) {
                await(state().login(colleague.loginName, colleague.password));
            }
            const auto shown = state().session();
            const auto stored = window.stored("kiv.session");

            slow.release();
            // The call has to finish without an error, while its answer is dropped both from the
            // shown session and from the store.
            await(late);
            EXPECT_EQ(state().session(), shown);
            EXPECT_EQ(window.stored("kiv.session"), stored);
        }
    }
}

TEST_F(Sessions, ALateExpiryDoesNotSignTheNextUserOut) {
    await(login());
    // The first user's session really is over, so the held question is about a true expiry. Acting
    // on it after the switch would sign out the wrong user.
    server.world().endSessionsOf(me.id);
    standin::Script& slow = server.script(kCurrentUser).hold();
    const auto confirmation = heldAt(slow, [&] { return state().confirmAndHandleSessionExpired(); });
    await(state().logout());
    await(state().login(colleague.loginName, colleague.password));

    slow.release();
    await(confirmation);
    EXPECT_EQ(state().session().value().userId, colleague.uid());
    EXPECT_TRUE(await(api().cookieValue()));
}

TEST_F(Sessions, AnAccountEndsOnlyWhenTheServerHasCancelledIt) {
    await(login());
    SessionCalls& sessions = repository().sessions();
    // A reference into the server: setting the text makes it refuse the cancellation with that
    // message, and clearing it lifts the refusal.
    auto& obstacle = server.family<standin::SignIn>().cancellationObstacle;
    obstacle = "请先转让群主";
    EXPECT_EQ(failureOf(sessions.checkAccountLogout()), obstacle);
    obstacle.clear();
    const AccountLogoutOptions options = await(sessions.accountLogoutOptions());
    EXPECT_TRUE(options.smsVerificationEnabled && options.hasPhone);
    EXPECT_EQ(options.phoneMasked, "138****0001");

    EXPECT_EQ(failureOf(sessions.sendLogoutSmsCode(" ")), "当前账号未绑定手机号");
    await(sessions.sendLogoutSmsCode(me.phone));
    EXPECT_EQ(sentForm("/sms/send.tio_x"),
              "biztype=11&mobile=13800000001&captchaVerification=&type=logout&smsType=logout");
    // The flag says whether a code is demanded before anything is sent. Without it the empty code
    // goes through, and the answer is that the code is wrong. Neither failure may end the session.
    EXPECT_EQ(failureOf(state().logoutAccount(" ", true)), "请输入验证码");
    EXPECT_EQ(failureOf(state().logoutAccount("", false)), "验证码不正确");
    EXPECT_EQ(storedSession(), state().session());

    await(state().logoutAccount(smsCode(), true));
    EXPECT_TRUE(isSignedOut());
    EXPECT_EQ(failureOf(state().login("linxiao", "secret-1")), "账号或密码不正确");
}

/// The user is signed in on a trusted device, and `window` is a new one.
class NewDevice : public Sessions {
protected:
    NewDevice() {
        server.family<standin::Devices>().protection = true;
        trusted.signIn(me);
    }

    QString askToSignIn() { return awaitFailure<DeviceApprovalRequiredException>(login()).requestNo; }
    qint64 statusOf(const QString& requestNo) { return await(waiting.deviceApprovalStatus(requestNo)).status; }

    // Must be declared before approver, whose reference is taken from this window during
    // construction.
    AuthWindow trusted{server};
    DeviceCalls& approver = trusted.repository().devices();
    DeviceCalls& waiting = repository().devices();
};

TEST_F(NewDevice, GetsInByApprovalShownCodeOrSms) {
    const std::function<void(const PendingDeviceApproval&)> ways[] = {
        [&](const auto& request) { await(approver.approveDeviceLogin(request.requestNo)); },
        [&](const auto& request) { await(waiting.verifyDeviceApprovalCode(request.requestNo, request.approvalCode)); },
        [&](const auto& request) {
            EXPECT_TRUE(await(waiting.deviceApprovalSmsOptions(request.requestNo)).enabled);
            await(waiting.sendDeviceApprovalSms(request.requestNo));
            await(waiting.verifyDeviceApprovalSms(request.requestNo, smsCode()));
        },
    };
    for (const auto& approve : ways) {
        const QString requestNo = askToSignIn();
        EXPECT_EQ(statusOf(requestNo), 0);
        // The request is read from the trusted device's list, because the shown code is available
        // there and not on the waiting device.
        approve(await(approver.accountDevices()).approvals.value(0));
        EXPECT_EQ(statusOf(requestNo), DeviceApprovalStatus::kApproved);
        await(login());

        const AccountDevice device = await(approver.accountDevices()).devices.value(1);
        EXPECT_TRUE(device.status && device.online && !device.current);
        // Undoes the round: the device loses its trust and its session. Otherwise the next
        // askToSignIn would be let in and fail for lack of a refusal.
        await(approver.revokeTrustedDevice(device.id));
        await(approver.kickDevice(device.id));
        EXPECT_TRUE(await(state().confirmAndHandleSessionExpired()));
    }
}

TEST_F(NewDevice, StaysOutWhenRejectedOrTooLate) {
    const QString rejected = askToSignIn();
    await(approver.rejectDeviceLogin(rejected));
    EXPECT_EQ(statusOf(rejected), DeviceApprovalStatus::kRejected);

    const QString ignored = askToSignIn();
    clock.setNow(clock.now() + 300s);
    EXPECT_EQ(statusOf(ignored), DeviceApprovalStatus::kExpired);
}

TEST_F(NewDevice, RaisesAttentionOnTheTrustedOneUntilTheListWasSeen) {
    KivAppState& watcher = *trusted.state;
    const auto needsAttention = [&] {
        // hasDeviceAttention reports only what is already known, so a refresh has to come first.
        await(watcher.refreshDeviceAttention());
        return watcher.hasDeviceAttention();
    };
    const auto seeList = [&] { await(watcher.markDeviceAttentionSeen(await(approver.accountDevices()))); };
    EXPECT_FALSE(needsAttention());

    const QString requestNo = askToSignIn();
    EXPECT_EQ(await(watcher.refreshDeviceAttention()).value(0).requestNo, requestNo);
    seeList();
    // Seeing the list does not settle an open request; attention stays until it has been decided.
    EXPECT_TRUE(watcher.hasDeviceAttention());

    await(approver.approveDeviceLogin(requestNo));
    // Approval alone does not clear the attention either. The list has to be seen once more.
    EXPECT_TRUE(needsAttention());
    seeList();
    EXPECT_FALSE(needsAttention());

    server.family<standin::Devices>().add(me.id, "家里的电脑");
    EXPECT_TRUE(needsAttention());
    await(watcher.logout());
    EXPECT_FALSE(needsAttention());
}

TEST_F(Sessions, ADemandForApprovalNeedsARequestNumber) {
    const auto refusedWith = [&](const QJsonValue& data) {
        server.script(kLogin).reply(Reply::fail("需要确认", 40301, data));
        return login();
    };
    using Demand = DeviceApprovalRequiredException;
    // The request number is what makes this a demand for approval. Without an expiry 300 seconds
    // are assumed, and numbers and texts are accepted for either field. In the last case the data
    // is a bare text instead of an object, so the refusal stays an ordinary error.
    EXPECT_EQ(awaitFailure<Demand>(refusedWith(QJsonObject{{"requestNo", "R1"}})).expiresInSeconds, 300);
    EXPECT_EQ(
        awaitFailure<Demand>(refusedWith(QJsonObject{{"requestNo", 1}, {"expiresInSeconds", "120"}})).expiresInSeconds,
        120);
    EXPECT_EQ(awaitFailure<ApiException>(refusedWith("R1")).message(), "需要确认");
}

TEST_F(Sessions, TheDeviceListIsAskedForOnceAndBriefly) {
    await(login());
    const auto devices =
        heldAt(server.script("/login/devices.tio_x").hold(), [&] { return repository().devices().accountDevices(); });
    // Nothing releases the held request, so only the clock can end it. Four seconds must be
    // enough, and the failure has to be marked as recoverable.
    clock.advance(4s);
    EXPECT_TRUE(awaitFailure<ApiException>(devices).recoverable);
}

} // namespace
} // namespace quorvia::testing
