#pragma once

#include "standin/call.h"

#include <QStringList>

#include <map>
#include <utility>

namespace standin {

class Server;

/// The links between users and their accounts with phone makers, named by id: "huawei", "honor", "oppo" and so on.
class BrandAccounts {
public:
    explicit BrandAccounts(Server& server);

    bool visible = true;
    /// The providers that the enterprise offers.
    QStringList enabled{"huawei", "honor", "oppo", "vivo"};

    /// What the user would do on a phone of that brand.
    void bind(Id accountId, const QString& provider, const QString& maskedAccount = "138****0001");
    [[nodiscard]] bool isBound(Id accountId, const QString& provider) const {
        return _bindings.contains({accountId, provider});
    }

private:
    struct Binding {
        QString maskedAccount;
        QDateTime since;
    };

    [[nodiscard]] Reply _properties(const Call& call) const;
    [[nodiscard]] Reply _list(const Call& call) const;

    World& _world;
    std::map<std::pair<Id, QString>, Binding> _bindings;
};

} // namespace standin
