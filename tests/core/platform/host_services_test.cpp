/*
 * Checks the services that ask the native host for tray, sounds, credentials and permissions, with
 * a fake host and without one. With a host, a test may script an answer, calls the service and
 * reads the recorded calls. A host that refuses is not bypassed by starting things directly; that
 * happens only when there is no host. Most services then do nothing or give a mild answer, while
 * sealing a credential fails.
 */
#include "core/permissions/kiv_permission_service.h"
#include "core/platform/host_channel.h"
#include "core/platform/kiv_chat_sounds.h"
#include "core/platform/kiv_windows_credential_protector.h"
#include "core/platform/kiv_windows_desktop.h"
#include "core/push/kiv_notification_settings.h"
#include "core/push/kiv_push_service.h"
#include "support/host/fake_host.h"
#include "support/services/fake_shell.h"
#include "support/waiting.h"

#include <gmock/gmock.h>

namespace quorvia::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class WithHost : public ::testing::Test {
protected:
    // The reply is captured by value because the handler outlives this call.
    void answer(const QString& method, const host_api::Reply& reply) {
        host.script(method, [reply](const host_api::MethodCall&) { return reply; });
    }
    // Needs at least one recorded call: back() on an empty list is undefined.
    const host_api::MethodCall& lastCall() const { return host.calls().back().call; }

    FakeHost host;
    // Refers to the host, so it must be declared after it and is destroyed before it.
    HostConnection connection{host};
    FakeShell shell;
    KivWindowsCredentialProtector protector;
};

TEST_F(WithHost, TheTrayGetsUsableValuesAndMayRefuse) {
    await(KivWindowsDesktop::updateUnread(-5));
    EXPECT_EQ(lastCall().argument<std::int64_t>("unread", -1), 0);

    await(KivWindowsDesktop::showMessageNotification("  ", ""));
    EXPECT_EQ(lastCall().argument<QString>("title"), "Quorvia");
    EXPECT_EQ(lastCall().argument<QString>("body"), "收到一条新消息");

    // A refused notification is swallowed: the await below must not throw, though the call still
    // reached the host with its title trimmed.
    answer("showNotification", host_api::Error{"busy", "No tray"});
    await(KivWindowsDesktop::showMessageNotification(" 张三 ", "你好"));
    EXPECT_EQ(lastCall().argument<QString>("title"), "张三");
}

TEST_F(WithHost, ARefusedNewWindowIsAFailureAndStartsNothing) {
    answer("launchNewAccount", host_api::Error{"launch_failed", "No"});
    EXPECT_EQ(awaitFailure<HostCallException>(KivWindowsDesktop::openNewAccountWindow()).code(), "launch_failed");
    // Starting the program directly is kept for a missing host, as the last test shows.
    EXPECT_EQ(shell.ownProgramStarts, 0);
}

TEST_F(WithHost, ACredentialComesBackOnlyFromItsSealedText) {
    // Empty text and text that is not base64 are settled without the host, which is why no call is
    // recorded.
    EXPECT_EQ(await(protector.protect("")), "");
    EXPECT_EQ(await(protector.unprotect("")), std::nullopt);
    EXPECT_EQ(await(protector.unprotect("not base64!")), std::nullopt);
    EXPECT_THAT(host.calls(), IsEmpty());

    EXPECT_EQ(await(protector.unprotect(await(protector.protect("密码 1")))), "密码 1");
    // AAAA is valid base64, so it gets as far as the host, which cannot unseal it.
    EXPECT_EQ(awaitFailure<HostCallException>(protector.unprotect("AAAA")).code(), "dpapi_unprotect_failed");

    // An empty result reported as success must still fail, or the credential would be lost
    // unnoticed.
    answer("protectCredential", host_api::Success{QByteArray()});
    EXPECT_EQ(awaitFailure<HostCallException>(protector.protect("x")).code(), "dpapi_protect_empty");
}

TEST_F(WithHost, RingsDifferOnlyInTheirKind) {
    await(KivChatSounds::startIncomingRingtone());
    await(KivChatSounds::startOutgoingRingback());

    QStringList cues;
    for (const auto& [channel, call] : host.calls()) {
        cues.append(QStringList{channel, call.method, call.argument<QString>("kind")}.join(' '));
    }
    EXPECT_THAT(cues, ElementsAre("kiv/chat_sounds startRinging incoming", "kiv/chat_sounds startRinging outgoing"));
}

TEST_F(WithHost, PermissionsAreWhatTheHostSays) {
    // Nothing is needed here, so consent is given without asking the host.
    EXPECT_TRUE(await(KivPermissionService::requestMedia("相册", {})));
    EXPECT_THAT(host.calls(), IsEmpty());

    host.desktop().cameraAllowed = false;
    EXPECT_EQ(await(KivPermissionService::isGranted({.microphone = true})), true);
    // One refused device refuses the whole request, though the microphone alone is granted.
    EXPECT_FALSE(await(KivPermissionService::requestMedia("视频通话", {.microphone = true, .camera = true})));
    // An unknown state, nullopt, does not count as missing; the refused camera does.
    EXPECT_TRUE(KivPermissionService::hasMissingRequiredPermissions(
        {std::nullopt, await(KivPermissionService::isGranted({.camera = true}))}));

    answer("openSettings", host_api::Error{"failed", "No"});
    EXPECT_FALSE(await(KivPermissionService::openSettings()));
    // The host's refusal is final, so the settings address is not tried through the shell.
    EXPECT_THAT(shell.opened, IsEmpty());
}

TEST(WithoutHost, OnlyCredentialsFail) {
    await(KivWindowsDesktop::initialize());
    await(KivWindowsDesktop::exitApplication());
    await(KivChatSounds::messageReceived());
    EXPECT_EQ(await(KivPushService::instance().initialize({.userId = "7"})), std::nullopt);
    // Without a host the request is denied, yet the states asked for below must not be reported as
    // missing.
    EXPECT_FALSE(await(KivPermissionService::requestMedia("语音消息", {.microphone = true})));
    EXPECT_FALSE(KivPermissionService::hasMissingRequiredPermissions(
        {await(KivPermissionService::isGranted({.microphone = true})), await(KivNotificationSettings::isEnabled())}));

    awaitFailure<MissingHostHandlerException>(KivWindowsCredentialProtector().protect("x"));
}

TEST(WithoutHost, WindowsAndSettingsAreStartedDirectly) {
    FakeShell shell;
    await(KivWindowsDesktop::openNewAccountWindow());
    EXPECT_TRUE(await(KivPermissionService::openSettings(true)));
    EXPECT_EQ(shell.ownProgramStarts, 1);
    EXPECT_THAT(shell.opened, ElementsAre("ms-settings:privacy-microphone"));

    // When the shell refuses as well, a new window is an error but the settings request only
    // returns false.
    shell.refuses = true;
    awaitFailure(KivWindowsDesktop::openNewAccountWindow());
    EXPECT_FALSE(await(KivNotificationSettings::request()));
}

} // namespace
} // namespace quorvia::testing
