/*
 * Shows a banner while a sign-in waits to try again, and lets the user call it off. watch() hands
 * the sign-in a stop token and a callback, and what the callback reports lands in _retry. The
 * banner's visibility, title and text are all computed from _retry, and sync() keeps a timer
 * running while it holds a deadline still to come.
 */
#include "features/auth/ui/sign_in/sign_in_wait_notice.h"

#include <QPointer>

namespace quorvia {

namespace {

// For example, 45 gives "45 秒", 120 gives "2 分钟" and 135 gives "2 分 15 秒".
QString durationText(qint64 seconds) {
    if (seconds < 60) {
        return QString::number(seconds) + u" 秒"_s;
    }
    const QString minutes = QString::number(seconds / 60) + u" 分"_s;
    return seconds % 60 == 0 ? minutes + u"钟"_s : minutes + u' ' + QString::number(seconds % 60) + u" 秒"_s;
}

} // namespace

SignInWaitNotice::SignInWaitNotice() {
    setBody(ui::shownWhile([this] { return _retry().has_value(); },
                           ui::banner({.tone = ui::Tone::Info,
                                       .icon = "hourglass-split"_icon,
                                       .title = [this] { return _title(); },
                                       .text = [this] { return _text(); },
                                       .trailing = ui::textButton(u"取消登录"_s, [this] { cancel(); })})));
}

SignInWaitNotice::~SignInWaitNotice() {
    _stop.request_stop();
}

LoginWatch SignInWaitNotice::watch() {
    // A stop source that was stopped stays stopped, so the new sign-in needs a fresh one. The old
    // one is stopped first, as its token could no longer be reached afterwards.
    _stop.request_stop();
    _stop = {};
    _retry = std::nullopt;
    // The callback may outlive the page, so it holds the notice weakly and does nothing once the
    // notice is gone.
    return {.stop = _stop.get_token(), .onRetry = [notice = QPointer(this)](const std::optional<LoginRetry>& retry) {
                if (notice) {
                    notice->_show(retry);
                }
            }};
}

void SignInWaitNotice::cancel() {
    _stop.request_stop();
    // Hides the banner at once, without waiting for the sign-in to notice the stop.
    _retry = std::nullopt;
}

void SignInWaitNotice::_show(const std::optional<LoginRetry>& retry) {
    _retry = retry;
}

void SignInWaitNotice::sync() {
    if (!_retry() || !_retry()->until) {
        _tick.stop();
        return;
    }
    // The countdown moves on when the whole seconds that it shows change.
    const Duration left = *_retry()->until - Clock::current().elapsed();
    // With 4.3 s left the text shows 5, so the timer fires after 0.3 s, when it becomes 4. From
    // exactly 4 s it waits a full second. Once the deadline has passed, no timer is started.
    const Duration intoSecond = left % 1s;
    if (left > 0s) {
        _tick.start(intoSecond > 0s ? intoSecond : 1s, [this] { requestSync(); });
    }
}

QString SignInWaitNotice::_title() const {
    return !_retry() || _retry()->unanswered ? u"服务器未响应"_s : u"服务器繁忙"_s;
}

QString SignInWaitNotice::_text() const {
    if (!_retry()) {
        return {};
    }
    const LoginRetry& retry = *_retry();
    if (retry.step == LoginStep::options) {
        return u"未取得企业配置，继续登录；无响应时最多重试 "_s +
               QString::number(LoginAdmission::kMaxUnansweredRetries) + u" 次"_s;
    }
    const QString limit = u"，最多重试 "_s + QString::number(retry.limit) + u" 次"_s;
    const QString number = u"第 "_s + QString::number(retry.number) + u" 次重试"_s;
    if (!retry.until) {
        return retry.unanswered ? u"正在"_s + number + limit : u"正在重试"_s;
    }
    const QString when = u"将在 "_s + durationText(_secondsLeft()) + u"后"_s;
    // The deadline of the last wait ends the sign-in, so the text must not promise another try.
    if (retry.isLast) {
        return when + u"结束本次登录"_s;
    }
    return retry.unanswered ? when + number + limit : when + u"重试"_s;
}

qint64 SignInWaitNotice::_secondsLeft() const {
    // Needs both _retry and its deadline to be set; _text() checks them first. The lower bound of
    // 1 keeps an overdue deadline from showing zero or a negative number.
    const Duration left = *_retry()->until - Clock::current().elapsed();
    return std::max<qint64>(1, std::chrono::ceil<std::chrono::seconds>(left).count());
}

} // namespace quorvia
