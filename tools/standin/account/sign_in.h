#pragma once

#include "standin/call.h"

namespace standin {

class Devices;
class Passwords;
class Server;
class Sms;

/// Signing in and out, the current user, and the cancellation of an account.
class SignIn {
public:
    explicit SignIn(Server& server);

    /// Whether a user with a phone must confirm a cancellation with an SMS code.
    bool cancellationNeedsSms = true;
    /// When not empty, the reason why no account may be cancelled.
    QString cancellationObstacle;

private:
    Reply _signIn(const Call& call);
    Reply _signOut(const Call& call);
    void _checkCancellation(const Call& call) const;
    Reply _cancel(const Call& call);

    World& _world;
    Sms& _sms;
    Passwords& _passwords;
    Devices& _devices;
};

} // namespace standin
