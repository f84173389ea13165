#include "features/auth/domain/devices.h"

#include "features/auth/domain/account_readers.h"

#include <map>

namespace quorvia {

using account::firstText;
using account::isTruthy;

AccountDevice AccountDevice::fromJson(const Json& map) {
    return {
        .id = account::integerIn(map["id"]).value_or(0),
        .deviceName = firstText(map, {"deviceName", "device_name"}, u"未知设备"_s),
        .deviceKind = firstText(map, {"deviceKind", "device_kind"}),
        .appVersion = firstText(map, {"appVersion", "app_version"}),
        .lastIp = firstText(map, {"lastIp", "last_ip"}),
        .status = isTruthy(map["status"]),
        .online = isTruthy(map["online"]),
        .current = isTruthy(map["current"]),
        .lastSeenAt = parseInteger(firstText(map, {"lastSeenAt", "last_seen_at"})).value_or(0),
    };
}

PendingDeviceApproval PendingDeviceApproval::fromJson(const Json& map) {
    return {
        .requestNo = firstText(map, {"requestNo", "request_no", "id"}),
        .approvalCode = firstText(
            map, {"approvalCode", "approval_code", "verifyCode", "verify_code", "trustCode", "trust_code", "code"}),
        .deviceName = firstText(map, {"deviceName", "device_name", "deviceInfo"}, u"未知设备"_s),
        .deviceKind = firstText(map, {"deviceKind", "device_kind", "platform", "clientSource"}),
        .appVersion = firstText(map, {"appVersion", "app_version", "version"}),
        .requestIp = firstText(map, {"requestIp", "request_ip", "ip", "loginIp"}),
    };
}

DeviceManagementSnapshot DeviceManagementSnapshot::fromResponse(const Json& reply) {
    const Json data = account::dataObject(reply);
    DeviceManagementSnapshot snapshot;
    for (const Json& device : data["devices"].items()) {
        if (device.isObject()) {
            snapshot.devices.append(AccountDevice::fromJson(device));
        }
    }
    for (const Json& entry : data["approvals"].items()) {
        if (const auto approval = PendingDeviceApproval::fromJson(entry); !approval.requestNo.isEmpty()) {
            snapshot.approvals.append(approval);
        }
    }
    return snapshot;
}

QString DeviceManagementSnapshot::fingerprint() const {
    std::multimap<qint64, QString> byId;
    for (const AccountDevice& device : devices) {
        const QStringList fields{QString::number(device.id), device.deviceKind, device.deviceName, device.appVersion,
                                 device.status ? u"1"_s : u"0"_s};
        byId.emplace(device.id, fields.join(u'|'));
    }
    QStringList entries;
    for (const auto& [id, entry] : byId) {
        entries.append(entry);
    }

    QStringList requests;
    for (const PendingDeviceApproval& approval : approvals) {
        requests.append(u"approval:"_s + approval.requestNo);
    }
    requests.sort();
    return (entries + requests).join(u';');
}

} // namespace quorvia
