/*
 * Turns device records into cards for the device page. A card for a known device and one for a
 * waiting sign-in share the name and the line of details, and empty details drop out on the way.
 * The cards hold no state: the caller passes the actions and a condition that says when one is
 * running.
 */
#include "features/mine/ui/devices/device_cards.h"

#include "base/date_time.h"

#include <limits>

namespace quorvia {

namespace {

/// Null when every item is empty.
QWidget* detailLine(QStringList items) {
    // An empty QString equals a null one, so both go. "Android", "", "版本 2.1" becomes "Android ·
    // 版本 2.1", with no doubled separator.
    items.removeAll(QString());
    return items.isEmpty() ? nullptr : ui::caption(items.join(u" · "_s));
}

QString labelled(const QString& label, const QString& value) {
    // Without a value the label goes too, so that `detailLine()` can drop the item.
    return value.isEmpty() ? QString() : label + value;
}

QWidget* deviceName(const QString& name) {
    return ui::label(name, ui::type::kHeading, {.lines = 2});
}

QWidget* deviceSummary(const AccountDevice& device) {
    // Ignores case, so "iOS" and "IOS" both get the filled phone icon.
    const bool isIphone = device.deviceKind.contains(u"ios", Qt::CaseInsensitive);
    // The current device is tagged as such even if it is also online; a device that is neither
    // gets no tag.
    QWidget* presence = device.current || device.online
                            ? ui::tag(device.current ? u"当前设备"_s : u"在线"_s, ui::Tone::Accent)
                            : nullptr;
    QWidget* title = ui::row(
        {deviceName(device.deviceName), presence, device.status ? nullptr : ui::tag(u"已撤销"_s, ui::Tone::Warning)});
    QWidget* details =
        detailLine({device.deviceKind, labelled(u"版本 "_s, device.appVersion), labelled(u"最近IP "_s, device.lastIp),
                    labelled(u"最近 "_s, deviceTime(device.lastSeenAt))});
    return ui::row({ui::iconPlate(isIphone ? "phone-fill"_icon : "phone"_icon),
                    ui::expanded(ui::column({title, details}, {.gap = 4}))},
                   {.gap = 12});
}

} // namespace

QString deviceTime(qint64 epochSeconds) {
    // The upper bound keeps the multiplication below from overflowing. It is 9223372036854775
    // seconds, which gives 9223372036854775000, just under the qint64 maximum; one second more
    // would pass it.
    if (epochSeconds <= 0 || epochSeconds > std::numeric_limits<qint64>::max() / 1000) {
        return {};
    }
    // Empty when the value fits the integer but not the calendar, which ends in an empty text as
    // well.
    const std::optional<Instant> instant = fromEpochMilliseconds(epochSeconds * 1000);
    return instant ? toLocalDateTime(*instant).toString(u"yyyy-MM-dd HH:mm") : QString();
}

QWidget* deviceHintCard() {
    return ui::banner({.tone = ui::Tone::Accent,
                       .icon = "info-circle"_icon,
                       .text = u"Android、iOS 可同时在线。踢下线只结束指定设备会话；"
                               "撤销信任还会让该设备下次登录重新进入审核。当前设备请使用“退出登录”。"_s});
}

QWidget* deviceCard(const AccountDevice& device, const DeviceActions& actions) {
    // The device in use and a revoked one get the summary alone, with nothing to press.
    if (device.current || !device.status) {
        return ui::card(deviceSummary(device));
    }
    // Copies the condition, because the buttons ask it long after `actions` has gone out of scope.
    const auto idle = [busy = actions.busy] { return !busy(); };
    // Only an online device has a session to end, while trust can be revoked offline too.
    QWidget* kick = device.online
                        ? ui::textButton(u"踢下线"_s, actions.onKick, {.enabled = idle, .size = ui::Size::Small})
                        : nullptr;
    QWidget* revoke = ui::textButton([idle] { return idle() ? u"撤销信任"_s : u"处理中…"_s; }, actions.onRevoke,
                                     {.enabled = idle, .tone = ui::Tone::Warning, .size = ui::Size::Small});
    return ui::card(
        ui::column({deviceSummary(device), ui::divider(), ui::gap(8), ui::row({ui::spacer(), kick, revoke})}),
        {.padding = {16, 16, 16, 8}});
}

QWidget* pendingDeviceCard(const PendingDeviceApproval& approval, const ApprovalActions& actions) {
    QWidget* words = ui::column(
        {deviceName(approval.deviceName), detailLine({approval.deviceKind, approval.appVersion, approval.requestIp})},
        {.gap = 4});
    QWidget* buttons = ui::row({ui::outlinedButton(u"拒绝"_s, actions.onReject, {.tone = ui::Tone::Neutral}),
                                ui::filledButton(u"通过"_s, actions.onApprove)});
    // While an answer is being sent the spinner replaces both buttons, so the user can neither
    // repeat it nor give the opposite one.
    return ui::card(ui::row({ui::iconPlate("patch-exclamation"_icon, ui::Tone::Warning), ui::expanded(words),
                             ui::firstOf({{actions.busy, ui::spinner(20)}, {true, buttons}})},
                            {.gap = 12}));
}

} // namespace quorvia
