#pragma once

#include "base/json.h"
#include "features/chat/data/call/rtc_engine.h"
#include "features/chat/domain/chat_models.h"

#include <memory>

/// What the call engine checks, logs and tells the user.
namespace quorvia::call {

void logSuccess(const QString& action, const Json& details = Json::object());
void logFailure(const QString& action, const QString& message, const Json& details);

/// Logs a step and waits until the record is on disk, so that it survives a crash of the native code that follows.
Task<> nativeCheckpoint(QString action, Json details);

/// Fails with a text for the user when a device that the call needs is missing.
Task<> verifyWindowsMediaDevices(std::shared_ptr<RtcEngine> engine, KivCallType type);

[[nodiscard]] QString typeName(KivCallType type);
[[nodiscard]] bool isRtcTokenError(const QString& text);
[[nodiscard]] QString friendlyRtcError(const QString& text);

} // namespace quorvia::call
