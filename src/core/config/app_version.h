#pragma once

#include <QStringView>

namespace quorvia {

/// The version that is sent with the update check and compared with what routes and enterprises demand.
inline constexpr QStringView kAppVersion = u"3.3.156";
/// The version with its build number, as the user and the client headers see it.
inline constexpr QStringView kAppVersionWithBuild = u"3.3.156+39960";

/// The platform as reports name it, on Linux too.
inline constexpr QStringView kPlatformName = u"windows";

} // namespace quorvia
