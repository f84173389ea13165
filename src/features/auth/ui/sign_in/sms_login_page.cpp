/*
 * Signs a user in with a phone number and an SMS code. The button and the Enter key in the code
 * field both lead to _submitLogin(), which checks the form and the agreement before _login() makes
 * the attempt. While that runs, _loggingIn blocks another submission and the wait notice below the
 * button follows its retries.
 */
#include "features/auth/ui/sign_in/sms_login_page.h"

#include "features/auth/domain/auth_errors.h"
#include "features/auth/ui/form/account_flows.h"
#include "features/auth/ui/form/form_parts.h"
#include "features/auth/ui/sign_in/sign_in_wait_notice.h"
#include "shared/components/form/kiv_primary_button.h"
#include "shared/components/form/sms_code_button.h"

namespace quorvia {

SmsLoginPage::SmsLoginPage(KivAppState& appState)
    : _appState(appState),
      _phone(new KivTextField(
          {.hintText = u"请输入手机号"_s, .icon = "phone"_icon, .keyboardType = Qt::ImhDialableCharactersOnly})),
      _code(new KivTextField({.hintText = u"请输入验证码"_s,
                              .icon = "patch-check"_icon,
                              .keyboardType = Qt::ImhPreferNumbers,
                              .suffix = new SmsCodeButton([this] { return _sendCode(); }),
                              .onSubmit = [this] { _submitLogin(); }})),
      _waitNotice(new SignInWaitNotice) {
    setAuthForm(*this, {.title = u"验证码登录"_s, .actionLabel = u"密码登录"_s, .onAction = [this] { pop(); }},
                {
                    _phone,
                    _code,
                    agreementRow(_agreed),
                    new KivPrimaryButton({.label = u"登录"_s,
                                          .busy = _loggingIn,
                                          .onPressed = [this] { _submitLogin(); },
                                          .enabled = [this] { return _canSubmit(); }}),
                    _waitNotice,
                });
}

bool SmsLoginPage::_canSubmit() const {
    return !isBlank(_phone->text()) && !isBlank(_code->text()) && !_loggingIn();
}

// Reports the outcome as a message on the page and as the result: a failure derived from
// std::exception becomes false and does not reach the button.
Task<bool> SmsLoginPage::_sendCode() {
    try {
        co_await _appState.repository().sessions().sendLoginSmsCode(_phone->text());
        ui::showMessage(this, u"验证码已发送"_s);
        co_return true;
    } catch (const std::exception& failure) {
        ui::showMessage(this, authErrorMessage(failure, u"验证码发送失败，请稍后重试"_s));
        co_return false;
    }
}

Task<> SmsLoginPage::_submitLogin() {
    // Enter in the code field arrives here without passing the button's enabled state, so the form
    // must be checked again.
    if (!_canSubmit()) {
        co_return;
    }
    if (_agreed()) {
        co_await _login();
    } else {
        // Accepting the prompt only sets _agreed; the user submits once more to sign in.
        _agreed = co_await showLoginAgreementPrompt(this);
    }
}

Task<> SmsLoginPage::_login() {
    // Keeps the flag up until the coroutine ends, also after a failure, so that _canSubmit()
    // refuses a second sign-in meanwhile.
    const auto loggingIn = _loggingIn.raise();
    // Phone and code are copied once, so edits made during the sign-in do not change a repeated
    // attempt. Each call takes a new watch(), which stops the attempt that the notice followed
    // before.
    const auto attempt = [this, phone = _phone->text(), code = _code->text()](bool) {
        return signInWithSmsCode(&_appState, phone, code, _waitNotice->watch());
    };
    try {
        co_await signInWithApproval(this, &_appState, attempt);
    } catch (const std::exception& failure) {
        ui::showMessage(this, authErrorMessage(failure, kSignInFailedMessage));
    }
}

} // namespace quorvia
