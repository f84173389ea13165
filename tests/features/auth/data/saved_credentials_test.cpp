/*
 * Checks how login names and passwords are remembered, both as the single pair that fills the
 * login form and as the list of saved desktop accounts. Saving through the app state with the
 * password remembered updates both, while the credentials object can write each on its own. The
 * tests read values back through the client and also search the preference files, where a password
 * may appear only in protected form.
 */
#include "base/files.h"
#include "core/config/build_settings.h"
#include "support/auth/auth_fixture.h"

#include <QDir>

namespace quorvia::testing {
namespace {

class SavedLogins : public AuthTest {
protected:
    [[nodiscard]] SavedCredentials& credentials() const { return repository().credentials(); }

    void remember(AuthWindow& where, const QString& account, const QString& password = "secret-1") {
        // Moving the clock first gives each entry its own time, which the newest-first order of
        // the list depends on.
        clock.advance(1s);
        await(where.repository().credentials().rememberDesktopAccount(account, std::nullopt, password, {}));
    }

    /// "account:password", newest first.
    [[nodiscard]] QStringList listed() const {
        QStringList entries;
        for (const SavedLoginAccount& saved : await(credentials().desktopSavedAccounts())) {
            entries.append(saved.account + u':' + saved.password);
        }
        return entries;
    }

    [[nodiscard]] QByteArray preferencesOnDisk() const {
        // Without the flush, writes still pending would be missing and a search for a clear
        // password could pass wrongly.
        await(store().flush());
        QByteArray bytes;
        for (const QFileInfo& file : QDir(BuildSettings::current().supportFolder).entryInfoList({"kiv_preferences*"})) {
            bytes += readFile(file.filePath());
        }
        return bytes;
    }

    void refuseToProtect() {
        host.script("protectCredential", [](const auto&) { return host_api::Error{"dpapi_protect_failed", "No"}; });
    }
};

TEST_F(SavedLogins, SurviveARestartWithoutThePasswordOnDisk) {
    EXPECT_EQ(await(credentials().savedLoginCredentials()), SavedLoginCredentials());
    me.avatar = "/media/me.png";
    window.signIn(me);
    await(state().saveLoginCredentials({"linxiao", "secret-1"}));
    EXPECT_TRUE(preferencesOnDisk().contains("dpapi-v1:"));
    EXPECT_FALSE(preferencesOnDisk().contains("secret-1"));

    window.restart();
    EXPECT_EQ(await(credentials().savedLoginCredentials()), (SavedLoginCredentials{"linxiao", "secret-1"}));
    const SavedLoginAccount saved = await(credentials().desktopSavedAccounts()).value(0);
    EXPECT_EQ(saved.password, "secret-1");
    // The account holds only a path, while the saved entry carries the full address on the server.
    EXPECT_EQ(saved.avatar, server.url("/media/me.png"));
    EXPECT_EQ(saved.enterpriseLabel(), "云岚科技（880216）");
    EXPECT_EQ(saved.updatedAt, clock.now());
}

TEST_F(SavedLogins, KeepOnlyWhatTheUserAskedFor) {
    window.signIn(me);
    await(credentials().saveLoginCredentials({"earlier", "secret-0"}));
    // The earlier password has to be deleted, not just left alone, or it would be paired with the
    // new account.
    await(state().saveLoginCredentials({.account = "linxiao", .password = "secret-1", .rememberPassword = false}));
    EXPECT_EQ(await(credentials().savedLoginCredentials()),
              (SavedLoginCredentials{.account = "linxiao", .rememberPassword = false}));
    EXPECT_FALSE(window.stored("kiv.login.password"));
    EXPECT_TRUE(listed().isEmpty());

    await(state().saveLoginCredentials({.account = "linxiao", .rememberAccount = false, .rememberPassword = false}));
    EXPECT_FALSE(window.stored("kiv.login.account"));
}

TEST_F(SavedLogins, AFailedProtectionLeavesNoWrongPairAndTheListAsItWas) {
    await(credentials().saveLoginCredentials({"earlier", "secret-0"}));
    remember(window, "earlier", "secret-0");
    refuseToProtect();

    awaitFailure<HostCallException>(credentials().saveLoginCredentials({"linxiao", "secret-1"}));
    // The new account name is stored without a password. Keeping "secret-0" beside it would be the
    // wrong pair.
    EXPECT_EQ(await(credentials().savedLoginCredentials()), SavedLoginCredentials{.account = "linxiao"});
    awaitFailure<HostCallException>(credentials().rememberDesktopAccount("linxiao", std::nullopt, "secret-1", {}));
    EXPECT_EQ(listed(), QStringList{"earlier:secret-0"});
}

TEST_F(SavedLogins, PasswordsInTheClearAreProtectedAndBrokenEntriesSkipped) {
    await(store().writeString("kiv.login.password", "secret-0"));
    // Two of the five entries survive. The unreadable date only moves "undated" to the end, while
    // the list, the password that can't be unprotected and the blank account name are skipped.
    await(store().writeDesktopSavedAccountValues({
        R"({"account": "undated", "password": "secret-1", "updatedAt": "once"})",
        "[]",
        R"({"account": "foreign", "protectedPassword": "AAAA"})",
        R"({"account": " ", "password": "secret-2"})",
        R"({"account": "dated", "password": "secret-3", "updatedAt": "2020-01-01T08:00:00.000"})",
    }));
    // The first reading finds clear text and protects it; the second must get the same values from
    // the protected form. Even the skipped entry's "secret-2" has to be gone from disk.
    for (int reading = 0; reading < 2; ++reading) {
        EXPECT_EQ(await(credentials().savedLoginCredentials()).password, "secret-0");
        EXPECT_EQ(listed(), (QStringList{"dated:secret-3", "undated:secret-1"}));
        EXPECT_FALSE(preferencesOnDisk().contains("secret-"));
    }
}

TEST_F(SavedLogins, TheNewestFiveOfAllProfilesAreListedOnceEach) {
    AuthWindow second(server);
    for (const char* account : {"a", "b", "c"}) {
        remember(window, account, "old");
    }
    for (const char* account : {"d", "e", "f", "C"}) {
        remember(second, account, "new");
    }
    // Seven saves leave six accounts, because "C" replaces "c" regardless of case and brings its
    // own spelling and password. The limit of five then drops "a", the oldest. The first window
    // also sees what the second one saved.
    EXPECT_EQ(listed(), (QStringList{"C:new", "f:new", "e:new", "d:new", "b:old"}));
}

} // namespace
} // namespace quorvia::testing
