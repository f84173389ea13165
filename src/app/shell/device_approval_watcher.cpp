#include "app/shell/device_approval_watcher.h"

#include "app/shell/screen_chooser.h"
#include "shared/components/kit/kit.h"

#include <algorithm>

namespace quorvia {

namespace {

constexpr Duration kCheckInterval = 300s;
constexpr Duration kCheckAfterSignIn = 3s;
/// How often a shown request is looked up again, so that the prompt never offers one that lapsed or was answered.
constexpr Duration kFollowInterval = 5s;
constexpr ui::TextStyle kCodeStyle{30, 700};

QWidget* optionalLine(const QString& name, const QString& value) {
    return value.isEmpty() ? nullptr : ui::label(name + value);
}

ui::Dialog* approvalDialog(const PendingDeviceApproval& approval) {
    auto* dialog = new ui::Dialog(u"新设备登录申请"_s);
    dialog->setDismissable(false);
    dialog->setBody(ui::column(
        {
            ui::label(u"设备："_s + approval.deviceName),
            optionalLine(u"类型："_s, approval.deviceKind),
            optionalLine(u"版本："_s, approval.appVersion),
            optionalLine(u"IP："_s, approval.requestIp),
            ui::gap(16),
            ui::label(u"请确认是否允许该设备登录："_s),
            ui::gap(8),
            ui::label(approval.approvalCode, kCodeStyle, {.alignment = Qt::AlignHCenter}),
        },
        {.gap = 4}));
    dialog->setActions({ui::tonalButton(u"拒绝"_s, [dialog] { dialog->pop(false); }, {.tone = ui::Tone::Neutral}),
                        ui::filledButton(u"允许登录"_s, [dialog] { dialog->pop(true); })});
    return dialog;
}

} // namespace

DeviceApprovalWatcher::DeviceApprovalWatcher(KivAppState& appState, ScreenChooser& chooser)
    : _appState(appState), _chooser(chooser) {
    connect(&appState, &KivAppState::changed, this, &DeviceApprovalWatcher::_onAppStateChanged);
    _timer.startPeriodic(kCheckInterval, [this] { _checkPendingDeviceApproval(); });
}

QString DeviceApprovalWatcher::_signedInUserId() const {
    return _appState.session() ? trim(_appState.session()->userId) : QString();
}

void DeviceApprovalWatcher::_onAppStateChanged() {
    const QString userId = _signedInUserId();
    if (std::exchange(_lastUserId, userId) == userId) {
        return;
    }
    _recheckTimer.stop();
    if (!userId.isEmpty()) {
        _recheckTimer.start(kCheckAfterSignIn, [this] { _checkPendingDeviceApproval(); });
    }
}

Task<> DeviceApprovalWatcher::_checkPendingDeviceApproval() {
    if (!_appState.session() || _checking) {
        co_return;
    }
    _checking = true;
    const Finally idle(this, [this] { _checking = false; });
    try {
        QList<PendingDeviceApproval> approvals = co_await _appState.refreshDeviceAttention();
        // A new device that signs in again replaces its request, and several may wait: after each prompt the one
        // that waits now shows at once, rather than at the next check.
        while (!approvals.isEmpty() && co_await _showDeviceApprovalDialog(approvals.first())) {
            approvals = co_await _appState.refreshDeviceAttention();
        }
    } catch (const std::exception&) {
        // The next check tries again.
    }
}

Task<bool> DeviceApprovalWatcher::_showDeviceApprovalDialog(PendingDeviceApproval approval) {
    ui::Dialog* dialog = approvalDialog(approval);
    _shown = {.dialog = dialog, .requestNo = approval.requestNo};
    _followTimer.startPeriodic(kFollowInterval, [this] { _followShownRequest(); });
    const std::optional<bool> approved = co_await ui::present<bool>(_chooser.screen(), dialog);
    _followTimer.stop();
    const bool went = std::exchange(_shown, {}).went;
    // Closed with its user's home, or because its request is no longer pending.
    if (!approved) {
        co_return went;
    }
    DeviceCalls& devices = _appState.repository().devices();
    try {
        co_await (*approved ? devices.approveDeviceLogin(approval.requestNo)
                            : devices.rejectDeviceLogin(approval.requestNo));
    } catch (const std::exception& failure) {
        // The request comes back at a later check.
        ui::showMessage(&_chooser, u"设备审核失败："_s + errorText(failure));
        co_return false;
    }
    co_return true;
}

Task<> DeviceApprovalWatcher::_followShownRequest() {
    if (_following) {
        co_return;
    }
    _following = true;
    const Finally idle(this, [this] { _following = false; });
    const QString requestNo = _shown.requestNo;
    try {
        const QList<PendingDeviceApproval> approvals = co_await _appState.refreshDeviceAttention();
        const bool waits = std::ranges::count(approvals, requestNo, &PendingDeviceApproval::requestNo) > 0;
        // The answer may have come for a prompt that has closed by now.
        if (!waits && _shown.dialog && _shown.requestNo == requestNo) {
            _shown.went = true;
            _shown.dialog->pop();
        }
    } catch (const std::exception&) {
        // The next look tries again.
    }
}

} // namespace quorvia
