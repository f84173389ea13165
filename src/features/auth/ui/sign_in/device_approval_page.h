#pragma once

#include "features/auth/data/auth_repository.h"
#include "shared/components/kit/kit.h"

namespace quorvia {

/// Waits until this new device is approved: on a trusted device, with the code shown there, or by SMS.
/// Pops with true once it is.
class DeviceApprovalPage final : public ui::Page {
    Q_OBJECT

public:
    DeviceApprovalPage(const AuthRepository& repository, QString requestNo, qint64 expiresInSeconds);

protected:
    void opened() override;

private:
    enum class Method { trustedDevice, sms };

    [[nodiscard]] ui::TextField* _codeField(const QString& label, QWidget* suffix);
    [[nodiscard]] QWidget* _methodSelector();
    [[nodiscard]] bool _usesSms() const { return _method() == Method::sms; }
    [[nodiscard]] QString _code() const { return trim((_usesSms() ? _smsCode : _trustedCode)->text()); }
    [[nodiscard]] bool _canSubmit() const;
    [[nodiscard]] QString _footer() const;

    Task<> _loadSmsOptions();
    Task<> _poll();
    /// Answers whether the request is settled.
    bool _takeStatus(qint64 status);
    Task<bool> _sendSmsCode();
    Task<> _submitCode();
    void _showFailure(const std::exception& failure);

    DeviceCalls& _devices;
    QString _requestNo;
    ui::State<qint64> _remainingSeconds;
    ui::State<QString> _message;
    ui::State<DeviceApprovalSmsOptions> _sms{this};
    ui::State<Method> _method{this, Method::trustedDevice};
    ui::State<bool> _submitting{this};
    ui::TextField* _trustedCode;
    ui::TextField* _smsCode;
};

} // namespace quorvia
