/*
 * Declares the page that cancels an account. The state members drive what is shown: options and
 * error come from the first load, while `_submitting` covers the final request.
 */
#pragma once

#include "features/auth/data/session_calls.h"
#include "shared/components/kit/kit.h"

namespace quorvia {

class KivAppState;

/// Cancels the account for good, once the server has found nothing against it.
class AccountLogoutPage final : public ui::Page {
    Q_OBJECT

public:
    explicit AccountLogoutPage(KivAppState& appState);

private:
    // With SMS off this is false even without a phone, since no code is needed.
    [[nodiscard]] bool _lacksPhone() const { return _options->smsVerificationEnabled && !_options->hasPhone; }
    [[nodiscard]] QWidget* _verification();

    Task<> _loadOptionsAndCheck();
    Task<bool> _sendCode();
    Task<> _logout();

    KivAppState& _appState;
    SessionCalls& _calls;
    ui::State<AccountLogoutOptions> _options{this};
    ui::State<std::optional<QString>> _error{this};
    ui::State<bool> _loading{this};
    ui::State<bool> _submitting{this};
    ui::TextField* _code = nullptr;
};

} // namespace quorvia
