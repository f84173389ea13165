#pragma once

#include "base/json.h"
#include "features/chat/domain/call/call_state.h"

#include <QString>

#include <exception>

namespace quorvia {

/// The media channel of a call, which both sides work out by themselves.
[[nodiscard]] QString buildCallChannelName(const QString& callerUid, const QString& calleeUid);

/// Of a call packet's body; empty, or 0, when it names none.
[[nodiscard]] QString callIdOf(const Json& body);
[[nodiscard]] qint64 hangupTypeOf(const Json& body);

[[nodiscard]] QString callEndText(const Json& body);
[[nodiscard]] QString callErrorText(const std::exception& failure);
[[nodiscard]] QString callErrorText(const QString& failureText);
[[nodiscard]] QString callDisconnectText(const QString& reason);
[[nodiscard]] QString callPermissionText(KivCallType type);

/// For the operation log.
[[nodiscard]] QString callModeName(KivCallMode mode);

} // namespace quorvia
