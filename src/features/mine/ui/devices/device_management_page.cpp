/*
 * Shows the account's devices and waiting sign-ins, and carries out what the user decides about
 * them. `_load()` fetches both lists in one snapshot, and the lists build their cards from it. A
 * button on a card leads to `_runDeviceAction()` or `_reviewApproval()`, which marks the row busy,
 * sends the request, records its outcome and loads again. Errors of a load stand above the lists,
 * errors of an action appear as messages.
 */
#include "features/mine/ui/devices/device_management_page.h"

#include "core/diagnostics/traced_action.h"
#include "features/auth/data/kiv_app_state.h"
#include "features/mine/ui/devices/device_cards.h"

namespace quorvia {

namespace {

const QString kLogPage = u"device_management"_s;

/// Records how a request ended, even when the page is gone by then.
Task<> recordOutcome(TracedAction action, Task<> request) {
    // Trace and request are both parameters by value, so this coroutine keeps them alive without
    // the page. The failure is thrown on, because the caller still has to show it.
    try {
        co_await request;
        action.finish();
    } catch (const std::exception&) {
        action.finish({.result = u"failure"_s});
        throw;
    }
}

QWidget* listHeading(const QString& text) {
    return ui::padded({4, 8, 4, 0}, ui::label(text, ui::type::kTitle));
}

} // namespace

DeviceManagementPage::DeviceManagementPage(KivAppState& appState)
    : _appState(appState), _calls(appState.repository().devices()) {
    QWidget* lists = list(
        {
            deviceHintCard(),
            ui::label(_error, ui::type::kBody.in(ui::color::kOrangeText)),
            ui::shownWhile([this] { return !_approvals->isEmpty(); }, listHeading(u"待审核登录"_s)),
            ui::each(_approvals, [this](const PendingDeviceApproval& approval) { return _approvalCard(approval); }),
            listHeading(u"我的设备"_s),
            ui::each(_devices, [this](const AccountDevice& device) { return _deviceCard(device); }),
            ui::shownWhile(
                [this] { return _devices->isEmpty(); },
                ui::card(ui::label(u"暂无设备记录，设备保护开启并成功登录后会显示。"_s, ui::type::kSecondary))),
        },
        {.onRefresh = [this] { return _load(); }});

    setTitle(u"登录设备管理"_s);
    setActions({ui::iconButton("arrow-clockwise"_icon, u"刷新"_s, [this] { _load(); },
                               {.enabled = [this] { return !_loading(); }})});
    // The loading view stands only until a load has succeeded. Later refreshes leave the lists on
    // screen, and a failed first load shows them with its error.
    setBody(ui::firstOf({{[this] { return _loading() && !_loaded(); }, ui::loadingView()}, {true, lists}}));
    _load();
}

QWidget* DeviceManagementPage::_deviceCard(const AccountDevice& device) {
    // The reference ends with the building of the card, so the actions keep a copy of the device
    // and the condition keeps its id.
    return deviceCard(device, {.busy = [this, id = device.id] { return _busyDevices->contains(id); },
                               .onKick = [this, device] { _kick(device); },
                               .onRevoke = [this, device] { _revoke(device); }});
}

QWidget* DeviceManagementPage::_approvalCard(const PendingDeviceApproval& approval) {
    const QString requestNo = approval.requestNo;
    return pendingDeviceCard(approval, {.busy = [this, requestNo] { return _busyApprovals->contains(requestNo); },
                                        .onApprove = [this, requestNo] { _reviewApproval(requestNo, true); },
                                        .onReject = [this, requestNo] { _reviewApproval(requestNo, false); }});
}

Task<> DeviceManagementPage::_load() {
    // Loads overlap when the user acts during a refresh; only the newest knows the result of that action.
    const int generation = ++_loadGeneration;
    const auto isNewest = [this, generation] { return generation == _loadGeneration; };
    _loading = true;
    _error = QString();
    try {
        const DeviceManagementSnapshot snapshot = co_await _calls.accountDevices();
        // If load 1 is still waiting when an action starts load 2, the generation is 2 and the
        // snapshot of load 1 is dropped here.
        if (isNewest()) {
            co_await _appState.markDeviceAttentionSeen(snapshot);
            _devices = snapshot.devices;
            _approvals = snapshot.approvals;
            _loaded = true;
        }
    } catch (const std::exception& failure) {
        if (isNewest()) {
            _error = errorText(failure);
        }
    }
    // An overtaken load must leave the flag alone, or the refresh button would wake while the
    // newer load is still running.
    if (isNewest()) {
        _loading = false;
    }
}

void DeviceManagementPage::_kick(const AccountDevice& device) {
    _runDeviceAction(device.id,
                     {.question = u"踢此设备下线？"_s,
                      .explanation = u"只结束“%1”当前登录，不会删除其信任；下次可直接登录。"_s.arg(device.deviceName),
                      .call = &DeviceCalls::kickDevice,
                      .logAction = u"device.kick"_s,
                      .successText = u"该设备已下线"_s});
}

void DeviceManagementPage::_revoke(const AccountDevice& device) {
    _runDeviceAction(
        device.id, {.question = u"撤销此设备信任？"_s,
                    .explanation = u"“%1”会立即下线，再次登录时必须由可信设备或后台重新审核。"_s.arg(device.deviceName),
                    .call = &DeviceCalls::revokeTrustedDevice,
                    .logAction = u"device.trust.revoke"_s,
                    .successText = u"设备信任已撤销"_s});
}

Task<> DeviceManagementPage::_runDeviceAction(qint64 deviceId, DeviceAction action) {
    // Asked before the trace begins, so a cancelled question leaves no record.
    if (!co_await ui::confirm(this, {.title = action.question, .text = action.explanation, .confirm = u"确认"_s})) {
        co_return;
    }
    const TracedAction trace(action.logAction, u"trusted_device"_s,
                             {.targetId = QString::number(deviceId), .page = kLogPage});
    _busyDevices.edit().insert(deviceId);
    try {
        // The arguments are the coroutine's own copies, so they survive the question and the
        // request even if the card that started them is rebuilt.
        co_await recordOutcome(trace, (_calls.*action.call)(deviceId));
        _showMessage(action.successText);
        // Awaited while the id is still marked, so the old row cannot be pressed again before the
        // new lists arrive. A failed load shows its own error and does not end up in the catch
        // below.
        co_await _load();
    } catch (const std::exception& failure) {
        _showMessage(errorText(failure));
    }
    // Reached after success and failure alike; otherwise the row would stay locked.
    _busyDevices.edit().remove(deviceId);
}

Task<> DeviceManagementPage::_reviewApproval(QString requestNo, bool approve) {
    const TracedAction trace(approve ? u"device.approval.approve"_s : u"device.approval.reject"_s, u"device_approval"_s,
                             {.targetId = requestNo, .page = kLogPage});
    // Both answers share this mark, since they concern the same request. Unlike the device actions
    // they ask no question first.
    _busyApprovals.edit().insert(requestNo);
    try {
        co_await recordOutcome(trace,
                               approve ? _calls.approveDeviceLogin(requestNo) : _calls.rejectDeviceLogin(requestNo));
        // Success has no message of its own; the reloaded lists show the result.
        co_await _load();
    } catch (const std::exception& failure) {
        _showMessage(errorText(failure));
    }
    _busyApprovals.edit().remove(requestNo);
}

void DeviceManagementPage::_showMessage(QString text) {
    static const QString kPrefix = u"ApiException: "_s;
    // Cuts out the first occurrence wherever it stands: "ApiException: 已过期" is shown as "已过期".
    // Text without it passes unchanged.
    if (const qsizetype at = text.indexOf(kPrefix); at >= 0) {
        text.remove(at, kPrefix.size());
    }
    ui::showMessage(this, text);
}

} // namespace quorvia
