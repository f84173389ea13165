#pragma once

#include "base/json.h"
#include "features/chat/domain/call/call_state.h"

#include <QString>

#include <optional>

namespace quorvia {

class KivMessage;

/// Why a call ended. Every other number is an ordinary end.
struct HangupType {
    static constexpr int kEnded = 1;
    static constexpr int kRejected = 2;
    static constexpr int kBusy = 3;
    static constexpr int kOffline = 8;
    static constexpr int kNotAnswered = 9;
    static constexpr int kCancelled = 10;
};

/// What a finished call leaves in the history.
struct KivCallRecord {
    KivCallType callType = KivCallType::audio;
    int hangupType = HangupType::kEnded;
    qint64 durationSeconds = 0;

    /// None when the message is no call record.
    [[nodiscard]] static std::optional<KivCallRecord> fromMessage(const KivMessage& message);
};

[[nodiscard]] QString callRecordText(const KivCallRecord& record);
/// "01:30", or "01:00:00" from an hour on; empty for no time at all.
[[nodiscard]] QString formatDuration(qint64 seconds);

[[nodiscard]] qint64 callRecordDurationSeconds(const Json& payload, const Json& raw);
/// Seconds of a value said to be seconds. More than a day must have been milliseconds.
[[nodiscard]] qint64 normalizeDurationSeconds(qint64 value);
/// Seconds of a value said to be milliseconds. Less than 1000 must have been seconds.
[[nodiscard]] qint64 normalizeDurationMilliseconds(qint64 value);

} // namespace quorvia
