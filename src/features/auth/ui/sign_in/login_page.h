#pragma once

#include "features/auth/data/kiv_app_state.h"
#include "shared/components/form/kiv_text_field.h"
#include "shared/components/kit/kit.h"

namespace quorvia {

class EnterpriseEntryView;
class SignInWaitNotice;

/// Signing in by password, and the way to the other kinds of sign-in and to registration.
class LoginPage final : public ui::Page {
    Q_OBJECT

public:
    explicit LoginPage(KivAppState& appState);

protected:
    void opened() override;

private:
    [[nodiscard]] QWidget* _rememberRow();
    [[nodiscard]] QWidget* _savedAccountSection();
    [[nodiscard]] QWidget* _links();

    [[nodiscard]] QString _registerLabel() const;
    [[nodiscard]] bool _isRegistrationBlocked() const;
    [[nodiscard]] bool _isBusy() const { return _appState.busy() || _loggingIn() || _submitting(); }
    [[nodiscard]] bool _canSubmit() const;
    /// The other pages may select another enterprise, to which a waiting sign-in would then send its password.
    [[nodiscard]] bool _mayLeave() const { return !_leaving() && !_loggingIn() && !_submitting(); }
    [[nodiscard]] QString _savedAccountAvatarUrl(const SavedLoginAccount& account) const;

    void _fill(const SavedLoginCredentials& values);
    Task<> _loadSavedCredentials();
    Task<> _loadDesktopSavedAccounts();
    Task<> _submitLogin();
    Task<> _login(LoginWatch watch);
    Task<> _loginSavedDesktopAccount(SavedLoginAccount account);
    Task<> _openRegister();
    Task<> _openSmsLogin();

    KivAppState& _appState;
    ui::State<bool> _obscurePassword{this, true};
    ui::State<bool> _rememberAccount{this, true};
    ui::State<bool> _rememberPassword{this, true};
    ui::State<bool> _agreed{this};
    ui::State<bool> _loggingIn{this};
    ui::State<bool> _submitting{this};
    /// Another page is being opened, so a second press must not open it again.
    ui::State<bool> _leaving{this};
    ui::State<QList<SavedLoginAccount>> _desktopSavedAccounts{this};
    EnterpriseEntryView* _entry;
    SignInWaitNotice* _waitNotice;
    KivTextField* _account;
    KivTextField* _password;
};

} // namespace quorvia
