#pragma once

#include "standin/call.h"

#include <deque>

namespace standin {

class Server;
class Sms;

struct Device {
    Id id = 0;
    Id accountId = 0;
    /// The id that the client draws for itself and sends with every request.
    QString installation;
    QString name = "办公室电脑";
    QString kind = "desktop";
    QString appVersion = "3.3.156";
    bool trusted = true;
    qint64 lastSeenAt = 0;
};

/// A sign-in that waits for its device to be trusted.
struct DeviceApproval {
    enum class Status { Pending, Approved, Rejected, Expired };

    QString requestNo;
    /// Shown on trusted devices, to be typed on the new one.
    QString code;
    Device device;
    QDateTime expiresAt;
    Status status = Status::Pending;
};

/// The devices of every account, and the approval of new ones. References to its records stay valid.
class Devices {
public:
    explicit Devices(Server& server);

    /// While on, a further device of an account that has a trusted one must be approved before it signs in.
    bool protection = false;
    /// Whether a new device may also be approved with an SMS code.
    bool smsEnabled = true;
    int approvalSeconds = 300;

    /// A trusted device of the user that is not signed in.
    Device& add(Id accountId, const QString& name);
    /// A sign-in from a new device that has no client.
    DeviceApproval& requestApproval(Id accountId, const QString& deviceName);
    /// Throws when there was none.
    [[nodiscard]] DeviceApproval& lastApproval() { return _approvals.at(_approvals.size() - 1); }
    void approve(DeviceApproval& approval);

    /// Answers the caller's device, or refuses the sign-in with the demand to have it approved.
    const Device& admit(const Call& call, const Account& account);

private:
    void _addWaitingSide(Server& server);
    void _addTrustedSide(Server& server);

    [[nodiscard]] QList<Device*> _devicesOf(Id accountId);
    [[nodiscard]] Device& _ownDevice(const Call& call);
    Device& _remember(Device device);
    void _signOut(const Device& device);
    Reply _list(const Call& call);

    DeviceApproval& _open(const Device& device);
    [[nodiscard]] DeviceApproval::Status _statusOf(const DeviceApproval& approval) const;
    [[nodiscard]] DeviceApproval& _named(const Call& call);
    [[nodiscard]] DeviceApproval& _pending(const Call& call);
    [[nodiscard]] DeviceApproval& _ownPending(const Call& call);
    [[nodiscard]] QString _smsPhone(const DeviceApproval& approval) const;

    World& _world;
    Sms& _sms;
    std::deque<Device> _devices;
    std::deque<DeviceApproval> _approvals;
};

} // namespace standin
