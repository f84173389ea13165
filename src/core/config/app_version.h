#pragma once

#include <QStringView>

namespace quorvia {

/// The version that is sent with the update check and compared with what routes and enterprises demand.
inline constexpr QStringView kAppVersion = u"3.3.156";
/// The version with its build number, as the user and the client headers see it.
inline constexpr QStringView kAppVersionWithBuild = u"3.3.156+39960";

/// The product's name, where the client names itself to a person: in its own screens and as the device that other
/// devices of the user list.
inline constexpr QStringView kProductName = u"Quorvia";

/// The platform as reports name it, on Linux too.
inline constexpr QStringView kPlatformName = u"windows";

} // namespace quorvia
