#pragma once

#include "features/auth/data/account_calls.h"

namespace quorvia {

/// What every kind of registration gives.
struct Registration {
    /// The account name, the e-mail address or the phone number.
    QString loginname;
    QString password;
    /// The login name stands in for a blank one.
    QString nickname;
    QString inviteCode;
    QString avatarUrl;
};

/// What a registration by phone adds. The identity is left blank where the enterprise does not ask for it.
struct PhoneProof {
    QString smsCode;
    QString realName;
    QString idNumber;
};

class RegistrationCalls : public AccountCalls {
public:
    using AccountCalls::AccountCalls;

    /// `registerType` is that of the `RegistrationOptions`.
    Task<> registerAccount(Registration registration, qint64 registerType);
    Task<> registerPhone(Registration registration, PhoneProof proof);
    Task<> sendRegisterSmsCode(QString phone);
    Task<> verifyRegisterSmsCode(QString code, QString phone);
    /// Answers the stored picture's address.
    Task<QString> uploadRegistrationAvatar(QString path);
};

} // namespace quorvia
