#pragma once

#include "features/auth/data/kiv_app_state.h"
#include "shared/components/form/kiv_text_field.h"
#include "shared/components/kit/kit.h"

namespace quorvia {

class SignInWaitNotice;

/// Signing in to the selected enterprise with a phone number and an SMS code.
class SmsLoginPage final : public ui::Page {
    Q_OBJECT

public:
    explicit SmsLoginPage(KivAppState& appState);

private:
    [[nodiscard]] bool _canSubmit() const;
    Task<bool> _sendCode();
    Task<> _submitLogin();
    Task<> _login();

    KivAppState& _appState;
    ui::State<bool> _agreed{this};
    ui::State<bool> _loggingIn{this};
    KivTextField* _phone;
    KivTextField* _code;
    SignInWaitNotice* _waitNotice;
};

} // namespace quorvia
