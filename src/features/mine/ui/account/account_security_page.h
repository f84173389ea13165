/*
 * Declares the page that changes the password. Its input fields are members because the layout,
 * the check and the request all read them; `_code` is set while the constructor builds the form.
 */
#pragma once

#include "features/auth/data/profile_calls.h"
#include "shared/components/kit/kit.h"

namespace quorvia {

class KivAppState;

/// Changes the password, with the current one or with an SMS code.
class AccountSecurityPage final : public ui::Page {
    Q_OBJECT

public:
    explicit AccountSecurityPage(KivAppState& appState);

protected:
    void opened() override;

private:
    [[nodiscard]] bool _smsAvailable() const { return _options->smsVerificationEnabled && _options->hasPhone; }
    // A choice of SMS counts only while SMS is available; otherwise the page falls back to the
    // current password.
    [[nodiscard]] bool _usesSms() const { return _smsChosen() && _smsAvailable(); }
    [[nodiscard]] QWidget* _modeChoice();
    [[nodiscard]] QWidget* _smsFields();
    /// Empty when the form may be sent.
    [[nodiscard]] QString _complaint() const;

    Task<> _load();
    Task<bool> _sendCode();
    Task<> _submit();

    ProfileCalls& _calls;
    ui::State<PasswordOptions> _options{this};
    ui::State<bool> _smsChosen{this};
    // Starts true, so the form is not shown before `opened()` has run the load.
    ui::State<bool> _loading{this, true};
    ui::State<bool> _busy{this};
    ui::TextField* _currentPassword = ui::textField({.label = u"当前密码"_s, .password = true});
    ui::TextField* _code = nullptr;
    ui::TextField* _newPassword = ui::textField({.label = u"新密码"_s, .password = true});
    ui::TextField* _confirmation = ui::textField({.label = u"确认新密码"_s, .password = true});
};

} // namespace quorvia
