#include "features/auth/data/device_calls.h"

#include "features/auth/domain/account_readers.h"

namespace quorvia {

Task<DeviceManagementSnapshot> DeviceCalls::accountDevices() {
    co_return DeviceManagementSnapshot::fromResponse(co_await _api->getJson(
        u"/login/devices.tio_x"_s, {.requestTimeout = 4s, .maximumAttempts = 1, .observeRouteHealth = false}));
}

Task<> DeviceCalls::approveDeviceLogin(const QString& requestNo) {
    return _submit(u"/login/approveDeviceLogin.tio_x"_s, {{"requestNo", requestNo}});
}

Task<> DeviceCalls::rejectDeviceLogin(const QString& requestNo) {
    return _submit(u"/login/rejectDeviceLogin.tio_x"_s, {{"requestNo", requestNo}});
}

Task<> DeviceCalls::revokeTrustedDevice(qint64 deviceId) {
    return _submit(u"/login/revokeTrustedDevice.tio_x"_s, {{"deviceId", deviceId}});
}

Task<> DeviceCalls::kickDevice(qint64 deviceId) {
    return _submit(u"/login/kickDevice.tio_x"_s, {{"deviceId", deviceId}});
}

Task<DeviceApprovalSmsOptions> DeviceCalls::deviceApprovalSmsOptions(QString requestNo) {
    const Json data = account::dataObject(
        co_await _api->getJson(u"/loginDevice/smsOptions.tio_x"_s, {.query = {{"requestNo", requestNo}}}));
    co_return {account::isTruthy(data["enabled"]), data["phoneMasked"].textOr()};
}

Task<DeviceApprovalStatus> DeviceCalls::deviceApprovalStatus(QString requestNo) {
    const Json data = account::dataObject(
        co_await _api->getJson(u"/login/deviceApprovalStatus.tio_x"_s, {.query = {{"requestNo", requestNo}}}));
    co_return {account::integerIn(data["status"]).value_or(0)};
}

Task<> DeviceCalls::verifyDeviceApprovalCode(const QString& requestNo, const QString& approvalCode) {
    return _submit(u"/login/verifyDeviceApprovalCode.tio_x"_s,
                   {{"requestNo", requestNo}, {"approvalCode", approvalCode}});
}

Task<> DeviceCalls::sendDeviceApprovalSms(const QString& requestNo) {
    return _submit(u"/loginDevice/sendSms.tio_x"_s, {{"requestNo", requestNo}});
}

Task<> DeviceCalls::verifyDeviceApprovalSms(const QString& requestNo, const QString& smsCode) {
    return _submit(u"/loginDevice/verifySms.tio_x"_s, {{"requestNo", requestNo}, {"smsCode", smsCode}});
}

} // namespace quorvia
