#pragma once

#include <QString>

#include <exception>

/// How the meeting room words what went wrong.
namespace quorvia {

/// For a failed join or an error of the media engine: a text of its own, or one of the few fixed ones.
[[nodiscard]] QString meetingErrorText(const QString& failureText);
[[nodiscard]] QString meetingErrorText(const std::exception& failure);

/// For a connection that the media engine lost, by the engine's name of the reason.
[[nodiscard]] QString meetingDisconnectText(const QString& reason);

/// Whether the connection ended because the user left.
[[nodiscard]] bool isExpectedMeetingDisconnectReason(const QString& reason);

} // namespace quorvia
