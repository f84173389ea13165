#pragma once

#include "core/platform/kiv_windows_credential_protector.h"
#include "features/auth/data/account_calls.h"
#include "features/auth/domain/auth_session.h"
#include "features/auth/domain/enterprise_info.h"
#include "features/auth/domain/saved_login.h"

namespace quorvia {

/// What the sign-in page remembers. A password reaches the preferences only as the host has protected it.
class SavedCredentials : public AccountCalls {
public:
    using AccountCalls::AccountCalls;

    Task<> saveLoginCredentials(SavedLoginCredentials values);
    Task<SavedLoginCredentials> savedLoginCredentials();

    Task<> rememberDesktopAccount(QString account, std::optional<EnterpriseInfo> enterprise, QString password,
                                  AuthSession session);
    /// The newest five of all profiles. An entry that cannot be read is left out.
    Task<QList<SavedLoginAccount>> desktopSavedAccounts();

private:
    Task<> _writeRememberedPassword(QString password);
    Task<std::optional<SavedLoginAccount>> _readAccount(QString text);
    Task<> _writeDesktopSavedAccounts(QList<SavedLoginAccount> accounts);

    KivWindowsCredentialProtector _protector;
};

} // namespace quorvia
