#pragma once

#include "standin/call.h"

#include <QHash>

namespace standin {

class Server;
class Sms;

/// Checks and changes passwords. Of a user who registered through a client only the digest is known, so that
/// `Account::password` says nothing about them until they change it.
class Passwords {
public:
    explicit Passwords(Server& server);

    /// Whether a password may also be changed with an SMS code.
    bool smsEnabled = true;

    /// `name` is what the user signs in with, which is part of the digest.
    [[nodiscard]] bool accepts(const Account& account, const QString& name, const QString& digest) const;
    void setDigest(const Account& account, const QString& digest) { _digests[account.id] = digest; }

private:
    Reply _change(const Call& call);
    Reply _changeBySms(const Call& call);
    void _set(Account& account, const QString& password);

    Sms& _sms;
    QHash<Id, QString> _digests;
};

} // namespace standin
