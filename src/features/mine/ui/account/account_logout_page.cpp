/*
 * Lets the user cancel the account after a confirmation and, if the enterprise asks for it, an SMS
 * code. The constructor builds the whole view and then starts one load, which fetches the options
 * and asks the server whether cancelling is allowed. Until that ends a loading view stands; a
 * failure puts its text in place of the form, otherwise the form appears. Sending the code and
 * cancelling report their own failures as messages, so the form stays usable.
 */
#include "features/mine/ui/account/account_logout_page.h"

#include "core/diagnostics/kiv_operation_log.h"
#include "features/auth/data/kiv_app_state.h"
#include "features/mine/ui/own_user.h"
#include "shared/components/form/sms_code_button.h"

namespace quorvia {

AccountLogoutPage::AccountLogoutPage(KivAppState& appState)
    : _appState(appState), _calls(appState.repository().sessions()) {
    KivOperationLog::setPage(u"account_logout"_s);
    // The button is off when a code is required but no phone is bound, as no code could then
    // arrive.
    QWidget* submit = ui::filledButton(u"确认注销账号"_s, [this] { _logout(); },
                                       {.enabled = [this] { return !_lacksPhone(); },
                                        .busy = _submitting,
                                        .tone = ui::Tone::Warning,
                                        .size = ui::Size::Large,
                                        .wide = true});
    setTitle(u"注销账号"_s);
    setBody(ui::form({
        ui::label(u"注销后账号、好友关系和消息数据将按服务器规则处理，此操作不可恢复。"_s, ui::type::kSecondary),
        ui::firstOf({
            {_loading, ui::loadingView()},
            {[this] { return _error->has_value(); },
             ui::banner({.tone = ui::Tone::Warning, .text = [this] { return _error->value_or(QString()); }})},
            {true, ui::column({_verification(), submit}, {.gap = 24})},
        }),
    }));
    // Comes last, after `_verification()` has set `_code` and the view can show the load's
    // progress.
    _loadOptionsAndCheck();
}

QWidget* AccountLogoutPage::_verification() {
    // Built whatever the options say, so `_logout()` can read its text even when the field is not
    // on show.
    _code =
        ui::textField({.label = u"短信验证码"_s, .maxLength = 6, .counter = false, .suffix = new SmsCodeButton([this] {
                                                                                       return _sendCode();
                                                                                   })});
    return ui::firstOf({
        {[this] { return _lacksPhone(); },
         ui::banner({.tone = ui::Tone::Warning, .text = u"当前账号未绑定手机号，无法完成短信注销验证。"_s})},
        {[this] { return _options->smsVerificationEnabled; },
         ui::column({ui::label([this] { return u"验证码将发送至："_s + _options->phoneMasked; }), _code})},
        {true, ui::label(u"当前企业未开启短信验证，确认后可直接注销账号。"_s)},
    });
}

Task<> AccountLogoutPage::_loadOptionsAndCheck() {
    const auto loading = _loading.raise();
    try {
        // The calls run one after another, and the first failure skips the rest and fills
        // `_error`. Nothing clears it again, so the form stays hidden for the life of the page.
        co_await _appState.refreshCurrentSession();
        _options = co_await _calls.accountLogoutOptions();
        co_await _calls.checkAccountLogout();
    } catch (const std::exception& failure) {
        _error = errorText(failure);
    }
}

Task<bool> AccountLogoutPage::_sendCode() {
    try {
        // The code goes to the full number of the signed-in user; the label above the field shows
        // the masked one from the options.
        co_await _calls.sendLogoutSmsCode(ownUser(_appState).phone);
        ui::showMessage(this, u"验证码已发送"_s);
        co_return true;
    } catch (const std::exception& failure) {
        ui::showMessage(this, errorText(failure));
        co_return false;
    }
}

Task<> AccountLogoutPage::_logout() {
    if (!co_await ui::confirm(this, {.title = u"确认注销？"_s,
                                     .text = u"注销后无法恢复，请确认已经备份需要保留的数据。"_s,
                                     .confirm = u"继续注销"_s,
                                     .danger = true})) {
        co_return;
    }
    // Raised after the question, so the button does not look busy while the user is still
    // deciding.
    const auto submitting = _submitting.raise();
    try {
        // With SMS off the text is normally empty, and the flag tells the call which case it has.
        co_await _appState.logoutAccount(_code->text(), _options->smsVerificationEnabled);
        ui::Navigator::of(this)->popToFirst();
    } catch (const std::exception& failure) {
        ui::showMessage(this, errorText(failure));
    }
}

} // namespace quorvia
