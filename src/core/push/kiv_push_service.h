#pragma once

#include "base/json.h"
#include "base/task.h"

#include <QString>

#include <functional>
#include <optional>

namespace quorvia {

/// The signed-in user's push notifications. The desktop offers no push, so the service is inactive: messages
/// arrive over the IM socket and the tray announces them.
class KivPushService {
public:
    struct User {
        QString userId;
        std::function<void(const Json& data)> onNotificationOpened;
        std::function<void(const QString& registrationId)> onRegistrationIdUpdated;
    };

    struct LocalMessage {
        QString title;
        QString body;
        QString chatLinkId;
    };

    [[nodiscard]] static KivPushService& instance() {
        static KivPushService service;
        return service;
    }

    /// Answers the device's registration id, which it never has here.
    Task<std::optional<QString>> initialize(const User& /*user*/) const {
        return Task<std::optional<QString>>::ready(registrationId());
    }
    Task<> clearUser() const { return Task<>::ready(); }
    Task<> showLocalMessage(const LocalMessage& /*message*/) const { return Task<>::ready(); }

    [[nodiscard]] std::optional<QString> registrationId() const { return std::nullopt; }

private:
    KivPushService() = default;
};

} // namespace quorvia
