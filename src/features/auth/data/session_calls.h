#pragma once

#include "features/auth/data/account_calls.h"
#include "features/auth/data/login_admission.h"
#include "features/auth/domain/auth_session.h"

namespace quorvia {

/// Whether an SMS code confirms a sensitive step, and where it would go.
struct SmsVerificationOptions {
    bool smsVerificationEnabled = false;
    bool hasPhone = false;
    QString phoneMasked;
};

using AccountLogoutOptions = SmsVerificationOptions;

/// Signing in and out, the stored session, and cancelling the account.
class SessionCalls : public AccountCalls {
public:
    using AccountCalls::AccountCalls;

    /// With an `authcode` it is a sign-in by SMS, and the password does not count. While the server is busy or silent
    /// it tries again, for up to ten minutes at each step, and tells the watch. May fail with
    /// `DeviceApprovalRequiredException`, and with `Cancelled` at the watch's stop.
    Task<AuthSession> login(QString loginname, QString password, QString authcode = {}, LoginWatch watch = {});
    Task<> sendLoginSmsCode(QString phone);
    /// Ends the session whatever the server answers.
    Task<> logout(QString pushPlatform, std::optional<QString> pushToken);

    /// Asks the server and stores nothing.
    Task<AuthSession> currentSession(QString fallbackLoginname = {}, std::stop_token stop = {});
    Task<AuthSession> refreshCurrentSession(AuthSession session);
    Task<std::optional<AuthSession>> restoreSessionFromCache();
    /// The stored session, refreshed if the server can be reached.
    Task<std::optional<AuthSession>> restoreSession();
    /// Empty when no session is stored.
    Task<QString> storedUserId();
    /// Stores a newer copy of a user's session, unless that user is no longer the one who is signed in.
    Task<> storeIfStillSignedIn(AuthSession session);

    /// Fails when the server does not allow the account to be cancelled.
    Task<> checkAccountLogout();
    Task<AccountLogoutOptions> accountLogoutOptions();
    Task<> sendLogoutSmsCode(QString phone);
    Task<> logoutAccount(QString code, bool smsRequired);

private:
    Task<AuthSession> _requireCurrentSession(QString fallbackLoginname = {});
    Task<> _forgetSession();
};

} // namespace quorvia
