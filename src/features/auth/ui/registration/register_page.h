#pragma once

#include "base/async.h"
#include "features/auth/data/kiv_app_state.h"
#include "features/auth/ui/registration/registration_identity_page.h"
#include "shared/components/form/kiv_text_field.h"
#include "shared/components/kit/kit.h"

namespace quorvia {

/// Creates an account in the way the enterprise asks for. Pops with the new account's name.
class RegisterPage final : public ui::Page {
    Q_OBJECT

public:
    struct Start {
        /// Given when they are those of the enterprise with that code.
        std::optional<RegistrationOptions> registrationOptions;
        QString initialEnterpriseId;
        bool enterpriseInputVisible = true;
    };

    RegisterPage(KivAppState& appState, const Start& start);

private:
    struct Wording {
        QString title;
        QString accountHint;
        Qt::InputMethodHints keyboard;
    };

    void _createFields(const QString& enterpriseId);
    [[nodiscard]] QWidget* _avatarPicker();

    [[nodiscard]] QString _code() const { return trim(_enterprise->text()); }
    [[nodiscard]] bool _isPhoneMode() const;
    [[nodiscard]] bool _isThreeFactorMode() const { return _options->identityPolicy.isTencentThreeFactorRequired(); }
    [[nodiscard]] Wording _wording() const;
    /// Names a field that the enterprise requires and that is blank; empty when there is none.
    [[nodiscard]] QString _missingEnterpriseField() const;
    [[nodiscard]] bool _canSubmit() const;

    Task<> _validateAfterFocusLeft();
    Task<bool> _ensureRegistrationEnterprise();
    Task<bool> _resolveRegistrationEnterprise();
    Task<bool> _sendCode();
    Task<> _pickAvatar();
    Task<> _submitRegistration();
    Task<> _verifySmsAndContinue();
    Task<> _register();
    void _showError(const QString& text);
    void _showFailure(const std::exception& failure, const QString& fallback);

    KivAppState& _appState;
    ui::State<RegistrationOptions> _options;
    ui::State<bool> _validated{this};
    ui::State<bool> _obscurePasswords{this, true};
    ui::State<bool> _agreed{this};
    ui::State<bool> _submitting{this};
    ui::State<QString> _avatarPath{this};
    RegistrationIdentityResult _identity;
    SingleFlight<bool> _validation;

    KivTextField* _enterprise = nullptr;
    KivTextField* _account = nullptr;
    KivTextField* _smsCode = nullptr;
    KivTextField* _nickname = nullptr;
    KivTextField* _password = nullptr;
    KivTextField* _confirmation = nullptr;
    KivTextField* _inviteCode = nullptr;
};

} // namespace quorvia
