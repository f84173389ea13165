#pragma once

#include "standin/call.h"

#include <map>

namespace standin {

class ClientConfig;
class Media;
class Server;

struct Identity {
    enum class Status { Refused = -1, InReview = 0, Verified = 1 };

    QString name;
    QString number;
    Status status = Status::InReview;
};

/// What users say about themselves: nickname, avatar and legal identity.
class Profiles {
public:
    explicit Profiles(Server& server);

    /// By account, for those who have submitted one.
    std::map<Id, Identity> identities;

private:
    Reply _changeAvatar(const Call& call);
    [[nodiscard]] Reply _identityStatus(const Call& call) const;
    Reply _submitIdentity(const Call& call);

    Media& _media;
    const ClientConfig& _config;
};

/// Refuses the request unless the text has the form of an identity card's number.
void requireIdentityNumber(const QString& number);

} // namespace standin
