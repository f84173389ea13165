#pragma once

#include "base/task.h"
#include "core/network/http_headers.h"

#include <QString>

#include <memory>
#include <optional>

namespace quorvia {

class Random;
class SessionStore;

/// The word that names this kind of client to the server. The device's name that the user sees is the product's.
inline constexpr QStringView kClientKind = u"qt";

[[nodiscard]] QString kivClientPlatformHeader();

/// The preference that holds the device id.
[[nodiscard]] QString deviceIdKey();

/// The profile's device id, 32 hexadecimal digits, drawn and stored on first use.
Task<QString> stableDeviceIdOf(std::shared_ptr<SessionStore> store, Random* random);

/// The headers that introduce the client, with the cookie if there is one.
[[nodiscard]] HttpHeaders clientHeadersFor(const QString& deviceId, const std::optional<QString>& cookie);

} // namespace quorvia
