/*
 * Gives account tests an enterprise with two users, added to the test server while the fixture is
 * constructed and so before a test starts the app. Short accessors reach the server's rules,
 * manifest and SMS codes.
 */
#pragma once

#include "standin/account/registration.h"
#include "standin/account/sms.h"
#include "standin/services/bootstrap.h"
#include "support/app/app_test.h"
#include "support/environment.h"
#include "support/printers.h"

namespace quorvia::testing {

/// An enterprise with two users.
class AccountJourney : public AppTest {
protected:
    [[nodiscard]] standin::Manifest& manifest() { return server.family<standin::Bootstrap>().manifest; }
    [[nodiscard]] standin::RegistrationRules& rules() { return server.family<standin::Registration>().rules(); }
    [[nodiscard]] QString smsCodeOf(const QString& phone) { return server.family<standin::Sms>().lastCode(phone); }
    [[nodiscard]] QString enterpriseId() { return server.world().enterprise().id; }

    // Only the given secret fails; other texts are still sealed, "ab" as "sealed:6162". The secret
    // is captured by value because the script runs after this method has returned.
    void refuseToProtect(const QString& secret) {
        host.script("protectCredential", [secret](const host_api::MethodCall& call) -> host_api::Reply {
            const QString plaintext = call.argument<QString>("plaintext");
            if (plaintext == secret) {
                return host_api::Error{"dpapi_protect_failed", "refused"};
            }
            return host_api::Success{QByteArray("sealed:" + plaintext.toUtf8().toHex())};
        });
    }

    // Only this user is given a phone number, which the SMS tests need.
    standin::Account& lin = server.world().addAccount(
        {.nick = "林晓", .loginName = "linxiao", .password = "spring-2026", .phone = "13800000001"});
    standin::Account& zhou =
        server.world().addAccount({.nick = "周明", .loginName = "zhouming", .password = "autumn-2026"});
};

} // namespace quorvia::testing
