/*
 * Reads the record of a call out of a chat message and puts it into words. fromMessage() decides
 * whether the message is about a call at all and brings its length to seconds, whatever unit the
 * sender used. callRecordText() chooses the sentence by the reason for hanging up and adds the
 * length only to an ordinary end.
 */
#include "features/chat/domain/call/call_record.h"

#include "base/text.h"
#include "features/chat/domain/json_readers.h"
#include "features/chat/domain/message/message.h"

#include <algorithm>

namespace quorvia {
namespace {

constexpr AliasKeys kHangupKeys = {"hanguptype", "hangupType", "hangUpType"};
constexpr AliasKeys kSecondsKeys = {"seconds", "durationSeconds", "duration_seconds"};
constexpr AliasKeys kMillisecondsKeys = {"callduration", "callDuration", "duration"};
constexpr qint64 kSecondsPerDay = 86'400;

qint64 roundedSeconds(qint64 milliseconds) {
    // Rounds half up: 1499 gives 1, and 1500 gives 2.
    return milliseconds / 1000 + (milliseconds % 1000 >= 500 ? 1 : 0);
}

QString twoDigits(qint64 number) {
    return QString::number(number).rightJustified(2, u'0');
}

} // namespace

std::optional<KivCallRecord> KivCallRecord::fromMessage(const KivMessage& message) {
    const Json& raw = message.raw();
    const Json payload = payloadMap({raw["c"], raw["content"], raw["msgresume"], message.text()});
    // The payload's own call type goes before the content type of the message.
    const qint64 kind = intValue(firstText({payload["calltype"], message.contentType()}));
    // A message of another type still counts when it carries a hang-up reason. It then becomes an
    // audio call, as only kVideoCall makes a video one.
    if (kind != ContentType::kVideoCall && kind != ContentType::kVoiceCall &&
        std::ranges::none_of(kHangupKeys, [&payload](Key key) { return payload.contains(key); })) {
        return std::nullopt;
    }
    return KivCallRecord{
        .callType = kind == ContentType::kVideoCall ? KivCallType::video : KivCallType::audio,
        .hangupType = clampToInt(firstInt(payload, kHangupKeys, HangupType::kEnded)),
        .durationSeconds = callRecordDurationSeconds(payload, raw),
    };
}

QString callRecordText(const KivCallRecord& record) {
    const QString kind = record.callType == KivCallType::video ? u"视频通话"_s : u"语音通话"_s;
    switch (record.hangupType) {
    case HangupType::kRejected:
        return kind + u"已拒接"_s;
    case HangupType::kBusy:
        return u"对方正在通话"_s;
    case HangupType::kOffline:
        return u"对方不在线"_s;
    case HangupType::kNotAnswered:
        return kind + u"未接听"_s;
    case HangupType::kCancelled:
        return kind + u"已取消"_s;
    // Numbers without a case of their own end here too. A call of no length gets the text without
    // a duration.
    default:
        const QString duration = formatDuration(record.durationSeconds);
        return duration.isEmpty() ? kind + u"结束"_s : kind + u"结束，通话时长 "_s + duration;
    }
}

QString formatDuration(qint64 seconds) {
    if (seconds <= 0) {
        return {};
    }
    const qint64 hours = seconds / 3600;
    // 3725 seconds give "01:02:05". The hours do not wrap at a day, so 90000 seconds give
    // "25:00:00".
    const QString rest = twoDigits(seconds / 60 % 60) + u':' + twoDigits(seconds % 60);
    return hours == 0 ? rest : twoDigits(hours) + u':' + rest;
}

qint64 callRecordDurationSeconds(const Json& payload, const Json& raw) {
    const auto stated = [&](AliasKeys keys) { return firstText(payload, keys, firstText(raw, keys)); };
    // A value in seconds wins over one in milliseconds, even if it stands only in the raw message.
    // Within each unit the payload goes first.
    if (const QString seconds = stated(kSecondsKeys); !seconds.isEmpty()) {
        return normalizeDurationSeconds(intValue(seconds));
    }
    return normalizeDurationMilliseconds(intValue(stated(kMillisecondsKeys)));
}

qint64 normalizeDurationSeconds(qint64 value) {
    // 86400 stays a full day, 90000 becomes 90 seconds, and a negative value becomes 0.
    return value > kSecondsPerDay ? roundedSeconds(value) : std::max<qint64>(value, 0);
}

qint64 normalizeDurationMilliseconds(qint64 value) {
    // 999 stays 999 seconds, while 1000 becomes 1 second.
    return value >= 1000 ? roundedSeconds(value) : std::max<qint64>(value, 0);
}

} // namespace quorvia
