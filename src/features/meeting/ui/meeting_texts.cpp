/*
 * Turns failure messages and the media engine's disconnect reasons into short texts for the user.
 * Free-form messages are searched for keywords, while reasons are looked up by exact name in a
 * table. Both ways end in a general text that asks to retry when nothing fits.
 */
#include "features/meeting/ui/meeting_texts.h"

#include "base/error_hook.h"
#include "base/text.h"

#include <array>

namespace quorvia {
namespace {

// Both views point at string literals, which last as long as the program, so the table owns
// nothing.
struct DisconnectWording {
    QStringView reason;
    QStringView text;
};

constexpr QStringView kRemoved = u"您已被移出会议";
constexpr QStringView kElsewhere = u"该账号已在其他设备加入会议";
constexpr QStringView kRejected = u"会议连接被服务器拒绝";
constexpr QStringView kTokenInvalid = u"会议凭证已失效，请重新加入";
constexpr QStringView kMisconfigured = u"会议配置异常，请联系管理员";
constexpr QStringView kFull = u"会议人数已达上限";
constexpr QStringView kJoinFailed = u"加入会议失败，请检查网络后重试";
constexpr QStringView kNetworkLost = u"会议连接已断开，请检查网络后重试";

// Names are compared letter by letter, so their spelling must stay exactly as the engine reports
// it; a changed one would fall through to the general text.
constexpr std::array kDisconnectWordings{
    DisconnectWording{u"connectionChangedBannedByServer", kRemoved},
    DisconnectWording{u"connectionChangedSameUidLogin", kElsewhere},
    DisconnectWording{u"connectionChangedRejectedByServer", kRejected},
    DisconnectWording{u"connectionChangedInvalidToken", kTokenInvalid},
    DisconnectWording{u"connectionChangedTokenExpired", kTokenInvalid},
    DisconnectWording{u"connectionChangedInvalidAppId", kMisconfigured},
    DisconnectWording{u"connectionChangedInvalidChannelName", kMisconfigured},
    DisconnectWording{u"connectionChangedLicenseValidationFailure", kMisconfigured},
    DisconnectWording{u"connectionChangedCertificationVeryfyFailure", kMisconfigured},
    DisconnectWording{u"connectionChangedStreamChannelNotAvailable", kMisconfigured},
    DisconnectWording{u"connectionChangedInconsistentAppid", kMisconfigured},
    DisconnectWording{u"connectionChangedTooManyBroadcasters", kFull},
    DisconnectWording{u"connectionChangedJoinFailed", kJoinFailed},
    DisconnectWording{u"connectionChangedInterrupted", kNetworkLost},
    DisconnectWording{u"connectionChangedKeepAliveTimeout", kNetworkLost},
    DisconnectWording{u"connectionChangedLost", kNetworkLost},
    DisconnectWording{u"connectionChangedClientIpAddressChanged", kNetworkLost},
    DisconnectWording{u"connectionChangedClientIpAddressChangedByUser", kNetworkLost},
};

// One character in the range is enough. The test sees UTF-16 units, so rarer Han characters stored
// as surrogate pairs do not count.
bool holdsHan(const QString& text) {
    return std::ranges::any_of(text, [](QChar unit) { return unit.unicode() >= 0x3400 && unit.unicode() <= 0x9FFF; });
}

} // namespace

// The first "Exception: " is cut out wherever it stands: "SocketException: refused" becomes
// "Socketrefused", which still holds "socket" and gives the network text.
QString meetingErrorText(const QString& failureText) {
    QString text = failureText;
    if (const qsizetype at = text.indexOf(u"Exception: "); at >= 0) {
        text.remove(at, QStringView(u"Exception: ").size());
    }
    text = trim(text);
    const QString lower = text.toLower();
    // Comes before the network words, so "token request timeout" is worded as a credential
    // failure.
    if (lower.contains(u"token")) {
        return u"会议凭证获取失败，请重试"_s;
    }
    for (const QStringView word : {u"network", u"socket", u"timeout", u"timed out"}) {
        if (lower.contains(word)) {
            return u"会议连接失败，请检查网络后重试"_s;
        }
    }
    // A message with Han characters is taken as already worded for the user and passes unchanged;
    // others, such as "error 17", are replaced.
    return holdsHan(text) ? text : u"会议连接失败，请重试"_s;
}

QString meetingErrorText(const std::exception& failure) {
    return meetingErrorText(errorText(failure));
}

QString meetingDisconnectText(const QString& reason) {
    const QString name = trim(reason);
    for (const auto& [known, text] : kDisconnectWordings) {
        if (known == name) {
            return text.toString();
        }
    }
    return u"会议连接已断开，请重试"_s;
}

// `MeetingRoom` stays silent for this reason.
bool isExpectedMeetingDisconnectReason(const QString& reason) {
    return trim(reason) == u"connectionChangedLeaveChannel";
}

} // namespace quorvia
