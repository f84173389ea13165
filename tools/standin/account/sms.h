#pragma once

#include "standin/call.h"

#include <QHash>

#include <functional>
#include <map>
#include <utility>

namespace standin {

class Server;

/// Six random digits.
[[nodiscard]] QString randomCode();
/// "138****0001"; empty for no phone.
[[nodiscard]] QString maskedPhone(const QString& phone);
/// What a client is told before a step that an SMS code may confirm.
[[nodiscard]] QJsonObject smsOptions(bool enabled, const Account& user);

/// The codes sent by SMS. A code serves one purpose, once, for five minutes.
class Sms {
public:
    /// The first three are what clients send as "biztype".
    enum class Purpose { Registration = 2, SignIn = 3, Cancellation = 11, Password, NewDevice };

    explicit Sms(Server& server);

    /// Stands for the user's phone.
    std::function<void(const QString& phone, const QString& code)> onSent;
    /// The code that the phone got last; empty when it got none.
    [[nodiscard]] QString lastCode(const QString& phone) const { return _lastCodes.value(phone); }

    void send(Purpose purpose, const QString& phone);
    /// Both refuse the request unless the code is good; `redeem` uses it up.
    void check(Purpose purpose, const QString& phone, const QString& code) const;
    void redeem(Purpose purpose, const QString& phone, const QString& code);

private:
    struct Issued {
        QString code;
        QDateTime expiresAt;
    };

    void _admit(const Call& call);

    World& _world;
    std::map<std::pair<Purpose, QString>, Issued> _issued;
    QHash<QString, QString> _lastCodes;
};

} // namespace standin
