/*
 * Runs two ways to the same end side by side: a loop asks the server for the request's status
 * every two seconds, while the user may type a six-digit code from a trusted device or an SMS.
 * Whichever succeeds first pops the page with true. Both share `_message` for what the user is
 * told and `_remainingSeconds`, which the loop counts down and which closes code entry at zero.
 * The SMS way shows only once its options have loaded and are enabled.
 */
#include "features/auth/ui/sign_in/device_approval_page.h"

#include "features/auth/domain/auth_errors.h"
#include "features/auth/ui/form/form_parts.h"
#include "shared/components/form/sms_code_button.h"

#include <QLineEdit>

#include <algorithm>

namespace quorvia {

namespace {

constexpr int kCodeLength = 6;
constexpr int kContentWidth = 400;
constexpr std::chrono::seconds kPollInterval = 2s;
constexpr ui::LabelOptions kCentred{.alignment = Qt::AlignHCenter};
const QString kTrustedDeviceMessage = u"请在已登录的可信设备上查看并确认本次登录"_s;

} // namespace

DeviceApprovalPage::DeviceApprovalPage(const AuthRepository& repository, QString requestNo, qint64 expiresInSeconds)
    : _devices(repository.devices()),
      _requestNo(std::move(requestNo)),
      _remainingSeconds(this, expiresInSeconds),
      _message(this, kTrustedDeviceMessage),
      _trustedCode(_codeField(u"输入可信设备显示的6位验证码"_s, nullptr)),
      _smsCode(_codeField(u"短信验证码"_s, ui::enabledWhile([this] { return !_submitting(); },
                                                            new SmsCodeButton([this] { return _sendSmsCode(); })))) {
    QWidget* content = ui::column(
        {
            ui::aligned(ui::Align::Center, ui::iconPlate("shield-lock"_icon, ui::Tone::Accent, 72)),
            ui::label([this] { return _sms->enabled ? u"请选择认证方式"_s : u"需要可信设备确认"_s; },
                      ui::type::kHeadline, kCentred),
            ui::gap(8),
            ui::label(_message, ui::type::kSecondary, kCentred),
            ui::shownWhile([this] { return _sms->enabled; }, _methodSelector()),
            ui::firstOf({{[this] { return _usesSms(); }, _smsCode}, {true, _trustedCode}}),
            ui::filledButton([this] { return _submitting() ? u"确认中..."_s : u"确认登录"_s; },
                             [this] { _submitCode(); },
                             {.enabled = [this] { return _canSubmit(); }, .size = ui::Size::Large, .wide = true}),
            ui::label([this] { return _footer(); }, ui::type::kCaption, kCentred),
        },
        {.gap = 20, .padding = {0, 32, 0, 0}});
    setTitle(u"新设备登录保护"_s);
    setBody(ui::form({ui::widthCap(content, kContentWidth)}));
}

void DeviceApprovalPage::opened() {
    _poll();
    // A failure here is ignored because SMS is an extra: the trusted device and the polling work
    // without it.
    _loadSmsOptions().ignoreFailure();
}

ui::TextField* DeviceApprovalPage::_codeField(const QString& label, QWidget* suffix) {
    auto* field = ui::textField(
        {.label = label, .maxLength = kCodeLength, .counter = false, .suffix = suffix, .onSubmit = [this] {
             _submitCode();
         }});
    // The alignment and the hint go on the `QLineEdit` inside the kit's field, so that field must
    // contain one. The hint only prefers a number keyboard; it does not keep letters out.
    auto* editor = field->findChild<QLineEdit*>();
    editor->setAlignment(Qt::AlignCenter);
    editor->setInputMethodHints(Qt::ImhPreferNumbers);
    return field;
}

QWidget* DeviceApprovalPage::_methodSelector() {
    return ui::segmented<Method>({
        .options = ui::Options<Method>{{Method::trustedDevice, u"可信设备"_s}, {Method::sms, u"短信验证"_s}},
        .value = _method,
        .onChanged =
            [this](Method method) {
                _method = method;
                // Switching the method replaces whatever message stood there, so a "code sent"
                // text does not linger over the trusted device's field.
                _message = _usesSms() ? u"验证码将发送至 "_s + _sms->phoneMasked : kTrustedDeviceMessage;
            },
        .enabled = [this] { return !_submitting(); },
        .wide = true,
    });
}

bool DeviceApprovalPage::_canSubmit() const {
    // `_code()` reads the field of the chosen method only, trimmed, so a code left in the other
    // field does not count. At zero seconds nothing can be submitted, even before the server has
    // called the request expired.
    return _code().size() == kCodeLength && !_submitting() && _remainingSeconds() > 0;
}

QString DeviceApprovalPage::_footer() const {
    return _remainingSeconds() > 0 ? u"验证码有效期约 %1 秒"_s.arg(_remainingSeconds())
                                   : u"本次申请已失效，请返回重新登录"_s;
}

Task<> DeviceApprovalPage::_loadSmsOptions() {
    _sms = co_await _devices.deviceApprovalSmsOptions(_requestNo);
}

Task<> DeviceApprovalPage::_poll() {
    while (true) {
        // The wait comes before the first question, so each round stands for one interval, and a
        // failed request cannot turn the loop into a rapid series of calls.
        co_await Clock::current().delay(kPollInterval);
        try {
            if (_takeStatus((co_await _devices.deviceApprovalStatus(_requestNo)).status)) {
                co_return;
            }
        } catch (const std::exception&) {
            // Only the server's answer ends the wait.
        }
        // Raising the value to one interval before subtracting keeps it from going below zero: 5
        // becomes 3, then 1, and then max(1, 2) - 2 = 0. A failed request counts down too.
        _remainingSeconds = std::max<qint64>(_remainingSeconds(), kPollInterval.count()) - kPollInterval.count();
    }
}

bool DeviceApprovalPage::_takeStatus(qint64 status) {
    // The order matters: an approval is accepted even when the local countdown has run out, and a
    // rejection keeps its own message. A status that is still open settles the request only when
    // no seconds are left. A settled request ends the polling, but only an approval pops the page.
    if (status == DeviceApprovalStatus::kApproved) {
        _message = u"可信设备已确认，正在完成登录..."_s;
        pop(true);
    } else if (status == DeviceApprovalStatus::kRejected) {
        _message = u"可信设备已拒绝本次登录"_s;
    } else if (status == DeviceApprovalStatus::kExpired || _remainingSeconds() < 1) {
        _message = u"本次登录申请已失效，请返回重新登录"_s;
    } else {
        return false;
    }
    return true;
}

Task<bool> DeviceApprovalPage::_sendSmsCode() {
    try {
        co_await _devices.sendDeviceApprovalSms(_requestNo);
        _message = u"短信验证码已发送至 "_s + _sms->phoneMasked;
        co_return true;
    } catch (const std::exception& failure) {
        // The user is told here, and false lets the button's callback know that no code was sent.
        _showFailure(failure);
        co_return false;
    }
}

Task<> DeviceApprovalPage::_submitCode() {
    // Enter in a code field comes here without passing the button, so the button's condition is
    // checked again.
    if (!_canSubmit()) {
        co_return;
    }
    // Raised across the wait, this makes `_canSubmit()` refuse a second submission and disables
    // the method selector and the SMS button.
    const auto submitting = _submitting.raise();
    try {
        co_await (_usesSms() ? _devices.verifyDeviceApprovalSms(_requestNo, _code())
                             : _devices.verifyDeviceApprovalCode(_requestNo, _code()));
        // The method cannot have been switched during the wait, as the selector is off, so this
        // names the way that was used.
        _message = _usesSms() ? u"短信验证成功，正在完成登录..."_s : u"验证成功，正在完成登录..."_s;
        pop(true);
    } catch (const std::exception& failure) {
        _showFailure(failure);
    }
}

void DeviceApprovalPage::_showFailure(const std::exception& failure) {
    const QString fallback = u"操作失败，请稍后重试"_s;
    ui::showMessage(this, authUiErrorMessage(apiMessageOr(failure, fallback), fallback));
}

} // namespace quorvia
