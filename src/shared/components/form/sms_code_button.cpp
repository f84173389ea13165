/*
 * Sends a code on a press and then keeps the button disabled while its label counts down.
 */
#include "shared/components/form/sms_code_button.h"

namespace quorvia {

namespace {

constexpr int kResendSeconds = 60;

} // namespace

SmsCodeButton::SmsCodeButton(std::function<Task<bool>()> send, const QString& unit) : _send(std::move(send)) {
    setBody(ui::textButton(
        [this, unit] { return _countdown() > 0 ? QString::number(_countdown()) + unit : u"获取验证码"_s; },
        [this] { _request(); },
        {.enabled = [this] { return _countdown() == 0 && !_sending(); }, .size = ui::Size::Small}));
}

Task<> SmsCodeButton::_request() {
    const auto sending = _sending.raise();
    if (co_await _send()) {
        // Only a successful send starts the countdown; after a failed one the button can be
        // pressed again at once. The ticks go from 60 to 0, where the timer stops itself.
        _countdown = kResendSeconds;
        _timer.startPeriodic(1s, [this] {
            if (--_countdown.edit() == 0) {
                _timer.stop();
            }
        });
    }
}

} // namespace quorvia
