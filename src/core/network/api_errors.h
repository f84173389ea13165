#pragma once

#include <QString>

#include <exception>

/// How failures are classified and worded for the user.
namespace quorvia {

inline constexpr QStringView kReconnectingSuffix = u"，正在尝试重新连接";
inline constexpr QStringView kConnectionFailureMessage = u"服务器连接失败，正在尝试重新连接";
/// For a server that did not answer, where nothing tries again by itself.
inline constexpr QStringView kRetryAfterCheckingSuffix = u"，请检查网络后重试";
inline constexpr QStringView kServerUnreachableMessage = u"服务器连接失败，请检查网络后重试";
inline constexpr QStringView kServerBusyMessage = u"服务器繁忙，正在排队重试";
inline constexpr QStringView kAuthExpiredMessage = u"登录状态已失效，请重新登录";

/// The user's wording of a server text. A text without a known wording comes back as given.
[[nodiscard]] QString localizedApiMessage(const QString& text);

/// Whether a server text says that the sign-in has expired.
[[nodiscard]] bool isAuthExpiredMessage(const QString& text);

/// Whether a failure is a transient one of the network or a gateway. An `ApiException` answers for itself.
[[nodiscard]] bool isRecoverableNetworkError(const std::exception& failure);
/// The same for a failure of which only the text is known.
[[nodiscard]] bool isRecoverableNetworkError(const QString& failureText);

/// Whether a text tells the user that the client is reconnecting, which a working connection makes untrue.
[[nodiscard]] bool isReconnectingMessage(const QString& text);

/// The text to show for a failure: the connection-failure text if it is recoverable, else its own.
[[nodiscard]] QString userFacingNetworkError(const std::exception& failure);

} // namespace quorvia
