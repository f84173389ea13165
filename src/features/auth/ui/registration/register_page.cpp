#include "features/auth/ui/registration/register_page.h"

#include "features/auth/domain/auth_errors.h"
#include "features/auth/ui/form/account_flows.h"
#include "features/auth/ui/form/form_parts.h"
#include "features/auth/ui/registration/identity_notices.h"
#include "shared/components/form/kiv_primary_button.h"
#include "shared/components/form/sms_code_button.h"
#include "shared/components/image/kiv_safe_avatar.h"

#include <QLineEdit>

namespace quorvia {

namespace {

constexpr int kAvatarRadius = 41;
constexpr ui::ImageRequest kAvatarRequest{.maxWidth = 1080, .quality = 88};
const QString kRegistrationFailedMessage = u"注册失败，请稍后重试"_s;

QString webOnlyMessage(const EnterpriseWebEntry& entry) {
    return entry.enabled && entry.hasValidHttpsUrl() ? u"该企业仅提供 Android 或 iPhone 内嵌网页版"_s
                                                     : u"企业网页版入口未配置或无效，请联系企业管理员"_s;
}

QString unavailableMessage(const ClientConfigurationUnavailableException& failure) {
    const Duration wait = failure.retryAfter().value_or(0s);
    return wait > 0s ? u"服务器繁忙，请约%1秒后重试"_s.arg(wait / 1s)
                     : u"当前网络或服务器繁忙，暂时无法读取注册配置，请稍后重试"_s;
}

} // namespace

RegisterPage::RegisterPage(KivAppState& appState, const Start& start)
    : _appState(appState), _options(this, start.registrationOptions.value_or(RegistrationOptions())) {
    _createFields(start.initialEnterpriseId);
    _validated = start.registrationOptions && isSelectedEnterprise(appState, _code());

    QWidget* enterpriseInput = ui::column(
        {_enterprise, ui::shownWhile([this] { return !_validated(); },
                                     ui::caption(u"点击注册时会校验企业编码，并自动匹配账号或手机号注册方式"_s))},
        {.gap = 4});
    const auto submitLabel = [this] {
        return _validated() && _isThreeFactorMode() ? u"下一步：实名认证"_s : u"注册"_s;
    };
    setAuthForm(
        *this,
        {.title = [this] { return _wording().title; },
         .actionLabel = u"返回登录"_s,
         .onAction = [this] { pop(); },
         .showBadge = false},
        {
            ui::shownWhile(start.enterpriseInputVisible, enterpriseInput),
            ui::shownWhile([this] { return _options->identityNoticeVisible(); }, identityRegistrationNotice(_options)),
            ui::shownWhile([this] { return _options->avatarUploadEnabled; }, _avatarPicker()),
            _account,
            ui::shownWhile([this] { return _isPhoneMode(); }, _smsCode),
            _nickname,
            _password,
            _confirmation,
            ui::shownWhile([this] { return _options->inviteCodeRequired; }, _inviteCode),
            agreementRow(_agreed),
            new KivPrimaryButton({.label = submitLabel,
                                  .busy = _submitting,
                                  .onPressed = [this] { _submitRegistration(); },
                                  .enabled = [this] { return _canSubmit(); }}),
        });
}

void RegisterPage::_createFields(const QString& enterpriseId) {
    _enterprise = new KivTextField({.hintText = u"请输入企业编码"_s,
                                    .icon = "building"_icon,
                                    .text = enterpriseId,
                                    .keyboardType = Qt::ImhPreferNumbers,
                                    .onChanged = [this](const QString&) { _validated = false; }});
    connect(_enterprise, &ui::TextField::focusChanged, this, [this](bool focused) {
        if (!focused) {
            _validateAfterFocusLeft();
        }
    });
    _account = new KivTextField({.hintText = [this] { return _wording().accountHint; }, .icon = "person"_icon});
    ui::onSync(_account, [this] { _account->findChild<QLineEdit*>()->setInputMethodHints(_wording().keyboard); });
    _smsCode = new KivTextField({.hintText = u"请输入验证码"_s,
                                 .icon = "patch-check"_icon,
                                 .keyboardType = Qt::ImhPreferNumbers,
                                 .suffix = new SmsCodeButton([this] { return _sendCode(); })});
    _nickname = new KivTextField({.hintText = u"请设置昵称"_s, .icon = "emoji-smile"_icon});
    _password = new KivTextField({.hintText = u"请设置登录密码"_s,
                                  .icon = "lock"_icon,
                                  .obscureText = _obscurePasswords,
                                  .suffix = passwordEye(_obscurePasswords)});
    _confirmation =
        new KivTextField({.hintText = u"请再次输入密码"_s, .icon = "lock"_icon, .obscureText = _obscurePasswords});
    _inviteCode = new KivTextField({.hintText = u"邀请码（必填）"_s, .icon = "ticket-perforated"_icon});
}

QWidget* RegisterPage::_avatarPicker() {
    const auto pick = [this] { _pickAvatar(); };
    auto* avatar =
        new KivSafeAvatar({.radius = kAvatarRadius,
                           .icon = [this] { return _avatarPath->isEmpty() ? "camera"_icon : "file-earmark-x"_icon; },
                           .iconSize = 32,
                           .localPath = _avatarPath});
    const auto label = [this] {
        return _avatarPath->isEmpty() ? u"选择注册头像（选填）"_s : u"已选择头像，点击更换"_s;
    };
    return ui::enabledWhile(
        [this] { return !_submitting(); },
        ui::column({ui::tappable(u"注册头像"_s, avatar, {.onTap = pick}, kAvatarRadius), ui::link(label, pick)},
                   {.gap = 4, .align = ui::Align::Center}));
}

bool RegisterPage::_isPhoneMode() const {
    return _options->phoneVerificationRequired() ||
           (_options->phoneRegistrationEnabled && _options->registerType == RegistrationOptions::kByPhone);
}

RegisterPage::Wording RegisterPage::_wording() const {
    if (!_validated()) {
        return {u"注册"_s, u"请输入注册账号或手机号"_s};
    }
    if (_isPhoneMode()) {
        return {u"手机注册"_s, u"请输入手机号"_s, Qt::ImhDialableCharactersOnly};
    }
    if (_options->registerType == RegistrationOptions::kByEmail) {
        return {u"邮箱注册"_s, u"请输入邮箱"_s, Qt::ImhEmailCharactersOnly};
    }
    return {u"账号注册"_s, u"账户名由字母和数字组成"_s};
}

QString RegisterPage::_missingEnterpriseField() const {
    if (_isPhoneMode() && isBlank(_smsCode->text())) {
        return u"当前企业使用手机号注册，请获取并填写短信验证码"_s;
    }
    if (_options->inviteCodeRequired && isBlank(_inviteCode->text())) {
        return u"当前企业要求填写邀请码"_s;
    }
    return {};
}

bool RegisterPage::_canSubmit() const {
    return !_code().isEmpty() && !isBlank(_account->text()) && !isBlank(_nickname->text()) &&
           !_password->text().isEmpty() && _password->text() == _confirmation->text() && _agreed() &&
           (!_validated() || _missingEnterpriseField().isEmpty());
}

Task<> RegisterPage::_validateAfterFocusLeft() {
    co_await nextTurn();
    // A window that loses the focus keeps its focus widget.
    const bool hasLeft = !_enterprise->isAncestorOf(window()->focusWidget());
    if (hasLeft && ui::Navigator::of(this)->top() == this && !_code().isEmpty()) {
        co_await _ensureRegistrationEnterprise();
    }
}

Task<bool> RegisterPage::_ensureRegistrationEnterprise() {
    return _validation.run([this] { return _resolveRegistrationEnterprise(); });
}

Task<bool> RegisterPage::_resolveRegistrationEnterprise() {
    const QString code = _code();
    if (code.isEmpty()) {
        _showError(u"请输入企业编码"_s);
        co_return false;
    }
    if (_validated() && isSelectedEnterprise(_appState, code)) {
        co_return true;
    }
    try {
        const EnterpriseInfo enterprise = co_await selectEnterprise(&_appState, code);
        if (enterprise.webOnly) {
            _showError(webOnlyMessage(enterprise.webEntry));
            co_return false;
        }
        const RegistrationOptions options = co_await _appState.repository().clientConfig().registrationOptions(true);
        if (!options.accountRegistrationEnabled && !options.phoneRegistrationEnabled) {
            _showError(u"该企业已关闭注册功能"_s);
        } else if (_code() == code) {
            _options = options;
            _validated = true;
            co_return true;
        }
    } catch (const ClientConfigurationUnavailableException& failure) {
        _showError(unavailableMessage(failure));
    } catch (const std::exception& failure) {
        _showError(enterpriseLookupMessage(failure));
    }
    co_return false;
}

Task<bool> RegisterPage::_sendCode() {
    if (!co_await _ensureRegistrationEnterprise()) {
        co_return false;
    }
    try {
        co_await _appState.repository().registration().sendRegisterSmsCode(_account->text());
        ui::showMessage(this, u"验证码已发送"_s);
        co_return true;
    } catch (const std::exception& failure) {
        _showFailure(failure, u"验证码发送失败，请稍后重试"_s);
        co_return false;
    }
}

Task<> RegisterPage::_pickAvatar() {
    try {
        if (const std::optional<QString> path = co_await ui::pickImage(this, kAvatarRequest)) {
            _avatarPath = *path;
        }
    } catch (const std::exception&) {
        ui::showMessage(this, u"未选择头像，您仍可继续完成注册和登录"_s);
    }
}

Task<> RegisterPage::_submitRegistration() {
    if (_submitting()) {
        co_return;
    }
    const auto submitting = _submitting.raise();
    // The enterprise may have changed its rules while the form was being filled.
    _validated = false;
    if (!co_await _ensureRegistrationEnterprise()) {
        co_return;
    }
    if (const QString complaint = _missingEnterpriseField(); !complaint.isEmpty()) {
        _showError(complaint);
    } else {
        co_await (_isThreeFactorMode() ? _verifySmsAndContinue() : _register());
    }
}

Task<> RegisterPage::_verifySmsAndContinue() {
    try {
        co_await _appState.repository().registration().verifyRegisterSmsCode(_smsCode->text(), _account->text());
    } catch (const std::exception& failure) {
        _showFailure(failure, u"短信验证失败，请稍后重试"_s);
        co_return;
    }
    auto* page = new RegistrationIdentityPage(trim(_account->text()), _identity);
    if (const auto identity = co_await ui::push<RegistrationIdentityResult>(this, page, u"registration_identity"_s)) {
        _identity = *identity;
        co_await _register();
    }
}

Task<> RegisterPage::_register() {
    if (!co_await _ensureRegistrationEnterprise()) {
        co_return;
    }
    RegistrationForm form{.registration = {.loginname = trim(_account->text()),
                                           .password = _password->text(),
                                           .nickname = _nickname->text(),
                                           .inviteCode = _inviteCode->text()},
                          .enterpriseId = _code(),
                          .avatarPath = _avatarPath(),
                          .registerType = _options->registerType};
    if (_isPhoneMode()) {
        // An identity that was typed for another enterprise is none of this one's business.
        const RegistrationIdentityResult identity = _isThreeFactorMode() ? _identity : RegistrationIdentityResult();
        form.phoneProof = {.smsCode = _smsCode->text(), .realName = identity.realName, .idNumber = identity.idNumber};
    }
    try {
        co_await registerAndRemember(&_appState, form);
        pop(form.registration.loginname);
    } catch (const std::exception& failure) {
        _showFailure(failure, kRegistrationFailedMessage);
    }
}

void RegisterPage::_showError(const QString& text) {
    ui::showMessage(this, authUiErrorMessage(text, kRegistrationFailedMessage));
}

void RegisterPage::_showFailure(const std::exception& failure, const QString& fallback) {
    ui::showMessage(this, authUiErrorMessage(apiMessageOr(failure, fallback), fallback));
}

} // namespace quorvia
