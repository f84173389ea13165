#pragma once

#include "standin/call.h"

#include <map>

namespace standin {

class Server;

/// The lookup of an enterprise by its code, and the profile that its administrators keep.
class Directory {
public:
    explicit Directory(Server& server);

    /// Members laid over the lookup's answer for that enterprise, such as "pcUpdate" or "ttlSeconds".
    [[nodiscard]] QJsonObject& listing(const QString& enterpriseId) { return _listings[enterpriseId]; }
    /// Makes clients older than that version update before they go on.
    void forceUpdate(const QString& enterpriseId, const QString& version, const QString& downloadUrl);
    /// An enterprise without servers, which offers only that web address.
    void addWebOnly(const QString& enterpriseId, const QString& name, const QString& url);

private:
    Reply _lookUp(const Call& call);
    Reply _profile(const Call& call);
    Reply _updateProfile(const Call& call);

    World& _world;
    std::map<QString, QJsonObject> _listings;
    /// Only of the enterprises whose profile has been saved.
    std::map<QString, QJsonArray> _pictures;
};

} // namespace standin
