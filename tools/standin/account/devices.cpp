#include "standin/account/devices.h"

#include "standin/account/sms.h"
#include "standin/http/keys.h"
#include "standin/server.h"

#include <algorithm>

namespace standin {
namespace {

using Status = DeviceApproval::Status;

constexpr int kApprovalRequired = 40301;
constexpr QLatin1StringView kLoopback("127.0.0.1");

Device callerOf(const Call& call, Id accountId) {
    const Request& request = call.request();
    return {.accountId = accountId,
            .installation = request.header("tio-imei"),
            .name = request.header("tio-deviceinfo"),
            .kind = request.header("tio-client-platform"),
            .appVersion = request.header("tio-appversion")};
}

QJsonObject describe(const Device& device) {
    return {{"deviceName", device.name}, {"deviceKind", device.kind}, {"appVersion", device.appVersion}};
}

} // namespace

Devices::Devices(Server& server) : _world(server.world()), _sms(server.family<Sms>()) {
    _addWaitingSide(server);
    _addTrustedSide(server);
}

void Devices::_addWaitingSide(Server& server) {
    const Router::Scope api = server.router().openApi();
    api.get("/login/deviceApprovalStatus.tio_x", [this](const Call& call) {
        return Reply::ok(QJsonObject{{"status", static_cast<int>(_statusOf(_named(call)))}});
    });
    api.post("/login/verifyDeviceApprovalCode.tio_x", [this](const Call& call) {
        DeviceApproval& approval = _pending(call);
        require(call.text("approvalCode") == approval.code, "验证码不正确");
        approve(approval);
        return Reply::ok();
    });
    api.get("/loginDevice/smsOptions.tio_x", [this](const Call& call) {
        const QString phone = _smsPhone(_named(call));
        return Reply::ok(QJsonObject{{"enabled", !phone.isEmpty()}, {"phoneMasked", maskedPhone(phone)}});
    });
    api.post("/loginDevice/sendSms.tio_x", [this](const Call& call) {
        _sms.send(Sms::Purpose::NewDevice, _smsPhone(_pending(call)));
        return Reply::ok();
    });
    api.post("/loginDevice/verifySms.tio_x", [this](const Call& call) {
        DeviceApproval& approval = _pending(call);
        _sms.redeem(Sms::Purpose::NewDevice, _smsPhone(approval), call.text("smsCode"));
        approve(approval);
        return Reply::ok();
    });
}

void Devices::_addTrustedSide(Server& server) {
    const Router::Scope api = server.router().api();
    api.get("/login/devices.tio_x", this, &Devices::_list);
    api.post("/login/approveDeviceLogin.tio_x", [this](const Call& call) {
        approve(_ownPending(call));
        return Reply::ok();
    });
    api.post("/login/rejectDeviceLogin.tio_x", [this](const Call& call) {
        _ownPending(call).status = Status::Rejected;
        return Reply::ok();
    });
    api.post("/login/revokeTrustedDevice.tio_x", [this](const Call& call) {
        _ownDevice(call).trusted = false;
        return Reply::ok();
    });
    api.post("/login/kickDevice.tio_x", [this](const Call& call) {
        _signOut(_ownDevice(call));
        return Reply::ok();
    });
}

Device& Devices::add(Id accountId, const QString& name) {
    return _remember({.accountId = accountId, .installation = randomHex(32), .name = name});
}

DeviceApproval& Devices::requestApproval(Id accountId, const QString& deviceName) {
    return _open({.accountId = accountId, .installation = randomHex(32), .name = deviceName});
}

void Devices::approve(DeviceApproval& approval) {
    approval.status = Status::Approved;
    _remember(approval.device);
}

const Device& Devices::admit(const Call& call, const Account& account) {
    const Device caller = callerOf(call, account.id);
    require(!caller.installation.isEmpty(), "缺少设备标识");
    QList<Device*> trusted = _devicesOf(account.id);
    trusted.removeIf([](const Device* device) { return !device->trusted; });
    const bool isKnown = std::ranges::count(trusted, caller.installation, &Device::installation) > 0;
    if (!protection || trusted.isEmpty() || isKnown) {
        return _remember(caller);
    }
    const QJsonObject demand{{"requestNo", _open(caller).requestNo}, {"expiresInSeconds", approvalSeconds}};
    throw Refusal(Reply::fail("新设备登录需要确认", kApprovalRequired, demand));
}

QList<Device*> Devices::_devicesOf(Id accountId) {
    QList<Device*> devices;
    for (Device& device : _devices) {
        if (device.accountId == accountId) {
            devices.append(&device);
        }
    }
    // A test may have opened a session without signing in.
    for (const Session& session : _world.sessionsOf(accountId)) {
        if (!session.deviceId.isEmpty() && std::ranges::count(devices, session.deviceId, &Device::installation) == 0) {
            devices.append(&_remember({.accountId = accountId, .installation = session.deviceId}));
        }
    }
    return devices;
}

Device& Devices::_ownDevice(const Call& call) {
    const QList<Device*> devices = _devicesOf(call.userId());
    const auto found = std::ranges::find(devices, call.number("deviceId"), &Device::id);
    require(found != devices.end(), "设备不存在");
    return **found;
}

Device& Devices::_remember(Device device) {
    device.lastSeenAt = _world.now().toSecsSinceEpoch();
    for (Device& known : _devices) {
        if (known.accountId == device.accountId && known.installation == device.installation) {
            device.id = known.id;
            return known = std::move(device);
        }
    }
    device.id = _world.nextId();
    return _devices.emplace_back(std::move(device));
}

void Devices::_signOut(const Device& device) {
    for (const Session& session : _world.sessionsOf(device.accountId)) {
        if (session.deviceId == device.installation) {
            _world.endSession(session.token);
        }
    }
}

Reply Devices::_list(const Call& call) {
    const QList<Session> sessions = _world.sessionsOf(call.userId());
    QJsonArray devices;
    for (const Device* device : _devicesOf(call.userId())) {
        QJsonObject entry = describe(*device);
        entry["id"] = device->id;
        entry["lastIp"] = kLoopback;
        entry["status"] = device->trusted ? 1 : 0;
        entry["online"] = std::ranges::count(sessions, device->installation, &Session::deviceId) > 0;
        entry["current"] = device->installation == call.session().deviceId;
        entry["lastSeenAt"] = device->lastSeenAt;
        devices.append(entry);
    }
    QJsonArray approvals;
    for (const DeviceApproval& approval : _approvals) {
        if (approval.device.accountId == call.userId() && _statusOf(approval) == Status::Pending) {
            QJsonObject entry = describe(approval.device);
            entry["requestNo"] = approval.requestNo;
            entry["approvalCode"] = approval.code;
            entry["requestIp"] = kLoopback;
            approvals.append(entry);
        }
    }
    return Reply::ok(QJsonObject{{"devices", devices}, {"approvals", approvals}});
}

DeviceApproval& Devices::_open(const Device& device) {
    for (DeviceApproval& earlier : _approvals) {
        const bool isSameDevice =
            earlier.device.accountId == device.accountId && earlier.device.installation == device.installation;
        if (isSameDevice && earlier.status == Status::Pending) {
            earlier.status = Status::Expired;
        }
    }
    return _approvals.emplace_back(DeviceApproval{.requestNo = "DL" + randomHex(16),
                                                  .code = randomCode(),
                                                  .device = device,
                                                  .expiresAt = _world.now().addSecs(approvalSeconds)});
}

Status Devices::_statusOf(const DeviceApproval& approval) const {
    const bool hasLapsed = approval.status == Status::Pending && _world.now() >= approval.expiresAt;
    return hasLapsed ? Status::Expired : approval.status;
}

DeviceApproval& Devices::_named(const Call& call) {
    const auto found = std::ranges::find(_approvals, call.text("requestNo"), &DeviceApproval::requestNo);
    require(found != _approvals.end(), "登录申请不存在");
    return *found;
}

DeviceApproval& Devices::_pending(const Call& call) {
    DeviceApproval& approval = _named(call);
    require(_statusOf(approval) == Status::Pending, "登录申请已处理或已失效");
    return approval;
}

DeviceApproval& Devices::_ownPending(const Call& call) {
    require(_named(call).device.accountId == call.userId(), "登录申请不存在");
    return _pending(call);
}

QString Devices::_smsPhone(const DeviceApproval& approval) const {
    return smsEnabled ? _world.account(approval.device.accountId).phone : QString();
}

} // namespace standin
