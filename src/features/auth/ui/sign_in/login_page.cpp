/*
 * Joins the password form, the enterprise entry, the saved accounts and the ways to registration
 * and SMS sign-in. A typed sign-in and one from a saved account take the same path: the entry view
 * selects the enterprise, then `_login` sends the form's values and handles device approval. The
 * agreement must be accepted before `_login` is reached. `_submitting`, `_loggingIn` and
 * `_leaving` mark work under way across the waits, and one wait notice per sign-in covers both the
 * enterprise lookup and the sign-in itself.
 */
#include "features/auth/ui/sign_in/login_page.h"

#include "base/async.h"
#include "core/diagnostics/kiv_operation_log.h"
#include "core/network/api_client.h"
#include "features/auth/domain/auth_errors.h"
#include "features/auth/ui/form/account_flows.h"
#include "features/auth/ui/form/form_parts.h"
#include "features/auth/ui/registration/identity_notices.h"
#include "features/auth/ui/registration/register_page.h"
#include "features/auth/ui/sign_in/desktop_saved_account_section.h"
#include "features/auth/ui/sign_in/enterprise_entry_view.h"
#include "features/auth/ui/sign_in/sign_in_wait_notice.h"
#include "features/auth/ui/sign_in/sms_login_page.h"
#include "shared/components/diagnostics/windows_diagnostics_button.h"
#include "shared/components/form/kiv_primary_button.h"

#include <QUrl>

namespace quorvia {

// The account field's callback names `_password` before that member is set. It captures `this` and
// reads the pointer only when Enter is pressed, by which time the constructor has finished.
LoginPage::LoginPage(KivAppState& appState)
    : _appState(appState),
      _entry(new EnterpriseEntryView(appState)),
      _waitNotice(new SignInWaitNotice),
      _account(new KivTextField({.hintText = u"请输入账号"_s,
                                 .icon = "person"_icon,
                                 .onSubmit = [this] { _password->setFocus(); },
                                 .onTap =
                                     [this] {
                                         // A lookup now would change the enterprise under the sign-in.
                                         if (!_isBusy()) {
                                             _entry->checkWebEntry();
                                         }
                                     }})),
      _password(new KivTextField({.hintText = u"请输入登录密码"_s,
                                  .icon = "lock"_icon,
                                  .obscureText = _obscurePassword,
                                  .suffix = passwordEye(_obscurePassword),
                                  .onSubmit = [this] { _submitLogin(); }})) {
    KivOperationLog::setPage(u"login"_s);
    watch(&appState, &KivAppState::changed);
    // The button, the label and the links depend on the entry's code and options, so the page has
    // to follow the entry's own updates.
    watch(_entry, &ui::View::synced);
    // The entry view is shown while it loads, for its progress line, and after that only if the
    // enterprise may be typed.
    setAuthForm(*this,
                {.title = u"密码登录"_s,
                 .actionLabel = [this] { return _registerLabel(); },
                 .onAction = [this] { _openRegister(); },
                 .showBadge = false,
                 .actionEnabled = [this] { return !_entry->isLoading() && _mayLeave(); }},
                {
                    ui::shownWhile([this] { return _isRegistrationBlocked(); }, identityPolicyUnavailableNotice()),
                    ui::shownWhile([this] { return _entry->isLoading() || _entry->isInputVisible(); }, _entry),
                    _account,
                    _password,
                    _rememberRow(),
                    _savedAccountSection(),
                    new KivPrimaryButton({.label = u"登录"_s,
                                          .busy = [this] { return _isBusy(); },
                                          .onPressed = [this] { _submitLogin(); },
                                          .enabled = [this] { return _canSubmit(); }}),
                    _waitNotice,
                    agreementRow(_agreed),
                    new WindowsDiagnosticsButton,
                    _links(),
                });
}

void LoginPage::opened() {
    _loadSavedCredentials();
    // The list of saved accounts is a convenience: if it cannot be read, the section stays hidden
    // and the form works without it.
    _loadDesktopSavedAccounts().ignoreFailure();
}

// A password is never remembered without its account.
QWidget* LoginPage::_rememberRow() {
    // Unticking the account unticks the password too; ticking it leaves the password as it was.
    const auto setAccount = [this](bool on) {
        _rememberAccount = on;
        _rememberPassword = on && _rememberPassword();
    };
    // The reverse of the above: ticking the password ticks the account, and unticking it leaves
    // the account as it was.
    const auto setPassword = [this](bool on) {
        _rememberPassword = on;
        _rememberAccount = on || _rememberAccount();
    };
    return ui::row({ui::expanded(ui::row({ui::checkBox(u"记住账号"_s, _rememberAccount, setAccount)})),
                    ui::expanded(ui::row({ui::checkBox(u"记住密码"_s, _rememberPassword, setPassword)}))});
}

QWidget* LoginPage::_savedAccountSection() {
    auto* section = new DesktopSavedAccountSection({
        .accounts = _desktopSavedAccounts,
        .avatarUrlFor = [this](const SavedLoginAccount& account) { return _savedAccountAvatarUrl(account); },
        .busy = [this] { return _isBusy(); },
        .onLogin = [this](const SavedLoginAccount& account) { _loginSavedDesktopAccount(account); },
    });
    // The section's callbacks read this page's state, such as the busy flag and the selected
    // enterprise, so it has to update when the page does.
    section->watch(this, &ui::View::synced);
    return ui::shownWhile([this] { return !_desktopSavedAccounts->isEmpty(); }, section);
}

QWidget* LoginPage::_links() {
    // Until options are known the link stays hidden.
    const auto offersSms = [this] {
        return _entry->registrationOptions() && _entry->registrationOptions()->smsCodeEnabled;
    };
    return ui::row({ui::shownWhile(offersSms, ui::link(u"验证码登录"_s, [this] { _openSmsLogin(); },
                                                       {.enabled = [this] { return _mayLeave(); }})),
                    ui::link(u"忘记密码"_s, [this] { showSignInMessage(this, u"请在 Web 端使用找回密码流程"_s); })},
                   {.gap = 24, .justify = ui::Align::Center});
}

QString LoginPage::_registerLabel() const {
    const std::optional<RegistrationOptions>& options = _entry->registrationOptions();
    // The label names the phone only when it is the sole way to register. With both ways open, or
    // options not yet known, it stays general.
    const bool byPhoneOnly = options && options->phoneRegistrationEnabled && !options->accountRegistrationEnabled;
    return byPhoneOnly ? u"手机注册"_s : u"注册"_s;
}

bool LoginPage::_isRegistrationBlocked() const {
    const std::optional<RegistrationOptions>& options = _entry->registrationOptions();
    // Unknown options do not block. The notice needs both a phone check that the enterprise
    // requires and an identity service that is not ready for it.
    return options && options->phoneVerificationRequired() && !options->identityRegistrationReady;
}

bool LoginPage::_canSubmit() const {
    return canSubmitKivPasswordLogin({.account = _account->text(),
                                      .enterpriseCode = _entry->code(),
                                      .password = _password->text(),
                                      .entryConfigLoading = _entry->isLoading(),
                                      .loggingIn = _loggingIn(),
                                      .submitting = _submitting()});
}

QString LoginPage::_savedAccountAvatarUrl(const SavedLoginAccount& account) const {
    const QString avatar = trim(account.avatar);
    // An empty value, or an address that carries its own scheme, is returned as it is. What
    // remains is a relative path such as "avatars/1.png".
    if (avatar.isEmpty() || !QUrl(avatar).scheme().isEmpty()) {
        return avatar;
    }
    const QString enterpriseId = trim(account.enterpriseId);
    // A relative path is resolved by the client of the selected enterprise, so for an account of
    // another one it would point to the wrong place, and no picture is given. An account without
    // an enterprise code is tried with the current client.
    if (!enterpriseId.isEmpty() && !isSelectedEnterprise(_appState, enterpriseId)) {
        return {};
    }
    return _appState.repository().apiClient()->resourceUrl(avatar).value_or(QString());
}

void LoginPage::_fill(const SavedLoginCredentials& values) {
    _account->setText(values.account);
    _password->setText(values.password);
    _rememberAccount = values.rememberAccount;
    _rememberPassword = values.rememberPassword;
    requestSync();
}

Task<> LoginPage::_loadSavedCredentials() {
    _fill(co_await _appState.repository().credentials().savedLoginCredentials());
}

Task<> LoginPage::_loadDesktopSavedAccounts() {
    _desktopSavedAccounts = co_await _appState.repository().credentials().desktopSavedAccounts();
}

Task<> LoginPage::_submitLogin() {
    // Enter in the password field comes here as well as the button, so both conditions are checked
    // again.
    if (_isBusy() || !_canSubmit()) {
        co_return;
    }
    const auto submitting = _submitting.raise();
    // One watch for the whole press: what it waits on before the sign-in is told and stopped like the sign-in.
    const LoginWatch watch = _waitNotice->watch();
    // This clears the wait notice on each way out, including the early returns and a failure.
    const Finally told(this, [watch] { watch.tell(std::nullopt); });
    try {
        // The entry view has already told the user why, so nothing is added here.
        if (!co_await _entry->ensureEnterpriseSelected(false, watch)) {
            co_return;
        }
        if (_agreed()) {
            co_await _login(watch);
        } else {
            // Accepting the prompt only ticks the agreement; the sign-in starts with the next
            // press.
            _agreed = co_await showLoginAgreementPrompt(this);
        }
    } catch (const std::exception& failure) {
        showSignInMessage(this, authErrorMessage(failure, u"登录初始化失败，请重试"_s));
    }
}

Task<> LoginPage::_login(LoginWatch watch) {
    const auto loggingIn = _loggingIn.raise();
    // The values are read once and copied into `attempt`, so a call after device approval sends
    // the same account and password even if the fields have been edited since.
    const SavedLoginCredentials form{.account = _account->text(),
                                     .password = _password->text(),
                                     .rememberAccount = _rememberAccount(),
                                     .rememberPassword = _rememberPassword()};
    const auto attempt = [this, form, watch](bool afterApproval) {
        return signInWithPassword(&_appState, form, afterApproval, watch);
    };
    try {
        co_await signInWithApproval(this, &_appState, attempt);
    } catch (const std::exception& failure) {
        // Failures of the sign-in are worded here and do not reach the caller, whose own message
        // speaks of the preparation. `_loginSavedDesktopAccount` has no handler of its own and
        // depends on this one.
        showSignInMessage(this, signInFailureMessage(failure));
    }
}

// The account is taken by value because it is used after several waits, during which the list it
// came from may be replaced.
Task<> LoginPage::_loginSavedDesktopAccount(SavedLoginAccount account) {
    if (_isBusy()) {
        co_return;
    }
    // Checked before the agreement prompt, so the user is not asked to agree to a sign-in that
    // cannot start.
    if (isBlank(account.enterpriseId)) {
        showSignInMessage(this, u"该历史账号缺少企业编码，请手动输入企业编码后登录一次"_s);
        co_return;
    }
    // Declining ends the attempt. Accepting goes straight on to the sign-in, unlike in
    // `_submitLogin`.
    if (!_agreed() && !co_await showLoginAgreementPrompt(this)) {
        co_return;
    }
    _agreed = true;
    const auto submitting = _submitting.raise();
    // The default enterprise must not be selected in the middle of a sign-in to another.
    while (_entry->isLoading()) {
        // The entry's signal can come for other reasons than the end of loading, so the loop
        // checks again after each one.
        co_await nextSignal(_entry, &ui::View::synced);
    }
    // The code goes in first, as `ensureEnterpriseSelected` below reads it from the field. The
    // account and password go through the form too, because `_login` takes its values from there.
    _entry->setCode(trim(account.enterpriseId));
    _fill({.account = account.account, .password = account.password});
    const LoginWatch watch = _waitNotice->watch();
    const Finally told(this, [watch] { watch.tell(std::nullopt); });
    if (co_await _entry->ensureEnterpriseSelected(false, watch)) {
        co_await _login(watch);
    }
}

Task<> LoginPage::_openRegister() {
    if (!_mayLeave()) {
        co_return;
    }
    const auto leaving = _leaving.raise();
    const QString code = _entry->code();
    // With no code and no field to type one in, registration would have no enterprise. If the
    // field is visible, an empty code is let through and can be entered on the registration page.
    if (code.isEmpty() && !_entry->isInputVisible()) {
        showSignInMessage(this, u"企业入口配置尚未完成，请稍后重试"_s);
        co_return;
    }
    // True forces a fresh fetch, so that registration does not start from options read earlier.
    if (!code.isEmpty() && !co_await _entry->ensureEnterpriseSelected(true)) {
        co_return;
    }
    ui::clearMessages(this);
    // The options go along only if the code's enterprise is the selected one; otherwise the page
    // starts without them.
    auto* page = new RegisterPage(
        _appState,
        {.registrationOptions = isSelectedEnterprise(_appState, code) ? _entry->registrationOptions() : std::nullopt,
         .initialEnterpriseId = code,
         .enterpriseInputVisible = _entry->isInputVisible()});
    const std::optional<QString> registered = co_await ui::push<QString>(this, page);
    // Lowered by hand as soon as the page is back, not at the end of the method, so the reloading
    // below does not count as leaving.
    _leaving = false;
    // The registration page may have selected another enterprise, and this happens whether or not
    // an account was created.
    co_await _entry->followSelectedEnterprise();
    if (registered) {
        // The saved credentials are read again only after a registration, so that backing out
        // keeps what was typed.
        co_await _loadSavedCredentials();
        showSignInMessage(this, u"注册成功，请使用新账号登录"_s);
    }
}

Task<> LoginPage::_openSmsLogin() {
    if (!_mayLeave()) {
        co_return;
    }
    const auto leaving = _leaving.raise();
    if (!co_await _entry->ensureEnterpriseSelected()) {
        co_return;
    }
    // The link was shown because of options known earlier, so the switch is read again before the
    // page opens.
    if ((co_await _entry->readRegistrationOptions()).smsCodeEnabled) {
        ui::push(this, new SmsLoginPage(_appState));
    } else {
        showSignInMessage(this, u"后台已关闭短信验证码功能"_s);
    }
}

} // namespace quorvia
