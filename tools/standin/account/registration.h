#pragma once

#include "standin/call.h"

#include <map>

namespace standin {

class Passwords;
class Profiles;
class Server;
class Sms;

/// The code with which that user invites others.
[[nodiscard]] QString inviteCodeOf(const Account& account);

struct RegistrationRules {
    enum class Type { Email = 1, Phone = 2, AccountName = 3 };
    enum class IdentityCheck { None, PhoneSms, ThreeFactor };

    bool open = true;
    Type type = Type::AccountName;
    /// A check can be met by phone registration only.
    IdentityCheck identityCheck = IdentityCheck::None;
    bool inviteCodeRequired = false;
    /// Also decides whether clients offer to sign in by SMS.
    bool smsCodes = true;
    bool avatarUpload = true;
};

/// New accounts, and the rules by which each enterprise admits them.
class Registration {
public:
    explicit Registration(Server& server);

    [[nodiscard]] RegistrationRules& rules(const QString& enterpriseId) { return _rules[enterpriseId]; }
    /// Of the first enterprise.
    [[nodiscard]] RegistrationRules& rules() { return rules(_world.enterprise().id); }

private:
    QJsonObject _properties(const Call& call);
    Reply _register(RegistrationRules::Type type, const Call& call);
    void _checkInvitation(const Call& call);

    World& _world;
    Sms& _sms;
    Passwords& _passwords;
    Profiles& _profiles;
    std::map<QString, RegistrationRules> _rules;
};

} // namespace standin
