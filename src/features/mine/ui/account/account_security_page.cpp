/*
 * Changes the password, proving the user by the current password or by an SMS code. Opening the
 * page loads the options, which decide whether SMS is offered at all. `_usesSms()` then steers the
 * visible field, the check of the input and the request, so the three agree. Sending a code and
 * submitting share `_busy`, which locks the controls while either runs.
 */
#include "features/mine/ui/account/account_security_page.h"

#include "core/diagnostics/kiv_operation_log.h"
#include "features/auth/data/kiv_app_state.h"
#include "shared/components/form/sms_code_button.h"

namespace quorvia {

namespace {

// The message in `_complaint()` spells this number out, so the two must change together. Five
// characters are refused, six pass.
constexpr qsizetype kShortestPassword = 6;

} // namespace

AccountSecurityPage::AccountSecurityPage(KivAppState& appState) : _calls(appState.repository().profile()) {
    KivOperationLog::setPage(u"account_security"_s);
    // The choice of mode is rebuilt when SMS becomes available, because its list of options is
    // fixed when it is built. The input fields are built once and keep their text when the mode
    // changes.
    QWidget* form = ui::form({
        ui::rebuiltOn([this] { return _smsAvailable(); }, [this] { return _modeChoice(); }),
        ui::firstOf({{[this] { return _usesSms(); }, _smsFields()}, {true, _currentPassword}}),
        _newPassword,
        _confirmation,
        ui::gap(24),
        ui::filledButton([this] { return _busy() ? u"提交中..."_s : u"修改密码"_s; }, [this] { _submit(); },
                         {.enabled = [this] { return !_busy(); }, .size = ui::Size::Large, .wide = true}),
        ui::shownWhile([this] { return !_smsAvailable(); },
                       ui::caption(u"后台未开启短信验证或当前账号未绑定手机号，只能使用当前密码修改。"_s)),
    });
    setTitle(u"账号安全"_s);
    setBody(ui::firstOf({{_loading, ui::loadingView()}, {true, form}}));
}

void AccountSecurityPage::opened() {
    _load();
}

QWidget* AccountSecurityPage::_modeChoice() {
    ui::Options<bool> modes{{false, u"原密码"_s}};
    if (_smsAvailable()) {
        modes.push_back({true, u"短信验证"_s});
    }
    // Shows `_usesSms()` rather than the raw choice, so the marked segment is one that exists even
    // if SMS is not available.
    return ui::segmented<bool>({.options = modes,
                                .value = [this] { return _usesSms(); },
                                .onChanged = _smsChosen.setter(),
                                .enabled = [this] { return !_busy(); },
                                .wide = true});
}

QWidget* AccountSecurityPage::_smsFields() {
    auto* send = new SmsCodeButton([this] { return _sendCode(); }, u"秒"_s);
    _code = ui::textField(
        {.label = u"短信验证码"_s, .suffix = ui::enabledWhile([this] { return !_busy(); }, ui::padded(0, send))});
    return ui::column(
        {ui::label([this] { return u"验证码将发送至 "_s + _options->phoneMasked; }, ui::type::kSecondary), _code});
}

QString AccountSecurityPage::_complaint() const {
    // The checks run from the new password to the proof, and the first one that fails gives the
    // message.
    if (_newPassword->text().size() < kShortestPassword) {
        return u"新密码至少需要 6 位"_s;
    }
    if (_confirmation->text() != _newPassword->text()) {
        return u"两次输入的新密码不一致"_s;
    }
    if (_usesSms()) {
        // A code of spaces counts as missing because `_submit()` trims it. Passwords are sent as
        // typed, so spaces in them count.
        return isBlank(_code->text()) ? u"请输入短信验证码"_s : QString();
    }
    return _currentPassword->text().isEmpty() ? u"请输入当前密码"_s : QString();
}

Task<> AccountSecurityPage::_load() {
    try {
        _options = co_await _calls.passwordOptions();
    } catch (const std::exception& failure) {
        ui::showMessage(this, errorText(failure));
    }
    // Cleared after a failure too: the form then opens on the options it was constructed with,
    // instead of loading forever.
    _loading = false;
}

Task<bool> AccountSecurityPage::_sendCode() {
    // Holds back a submit and a change of mode until the request for the code has ended.
    const auto busy = _busy.raise();
    try {
        co_await _calls.sendPasswordSmsCode();
        ui::showMessage(this, u"验证码已发送"_s);
        co_return true;
    } catch (const std::exception& failure) {
        ui::showMessage(this, errorText(failure));
        co_return false;
    }
}

Task<> AccountSecurityPage::_submit() {
    if (const QString complaint = _complaint(); !complaint.isEmpty()) {
        ui::showMessage(this, complaint);
        co_return;
    }
    const auto busy = _busy.raise();
    try {
        // The new password is the second argument of the SMS call but the first of the other.
        co_await (_usesSms() ? _calls.updatePasswordBySms(trim(_code->text()), _newPassword->text())
                             : _calls.updatePassword(_newPassword->text(), _currentPassword->text()));
        ui::showMessage(this, u"密码已修改"_s);
        // Only a success leaves the page; after a failure the typed values remain for another try.
        pop();
    } catch (const std::exception& failure) {
        ui::showMessage(this, errorText(failure));
    }
}

} // namespace quorvia
