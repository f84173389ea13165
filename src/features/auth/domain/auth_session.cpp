#include "features/auth/domain/auth_session.h"

#include "features/auth/domain/account_readers.h"

namespace quorvia {

AuthSession AuthSession::fromResponse(const Json& reply) {
    const account::CandidateMaps maps(reply);
    QStringList places{maps.text({"country"}), maps.text({"province"}), maps.text({"city"}), maps.text({"area"})};
    places.removeAll(QString());
    return {
        .userId = maps.text({"id", "uid", "userId", "userid", "user_id"}),
        .loginname = maps.text({"loginname", "loginName", "username", "userName", "account"}),
        .nick = maps.text({"nick", "nickname", "displayName", "loginname", "username"}),
        .avatar = maps.text({"avatar", "avatarUrl", "headImg"}),
        .phone = maps.text({"phone", "mobile"}),
        .inviteCode = maps.text({"invitecode", "inviteCode"}),
        .inviteShow = maps.flag({"inviteshow", "inviteShow"}),
        .location = places.join(u' '),
        .privileged = maps.flag({"privileged", "isAdmin", "admin"}),
        .isOfficial = maps.flag({"isOfficial", "official"}),
        .meetingEnabled = maps.flag({"meetingEnabled", "meeting_enabled", "canStartMeeting"}),
    };
}

std::optional<AuthSession> AuthSession::decode(const QString& text) {
    const Json map = Json::parse(text);
    if (!map.isObject()) {
        return std::nullopt;
    }
    return AuthSession{
        .userId = map["userId"].textOr(),
        .loginname = map["loginname"].textOr(),
        .nick = map["nick"].textOr(),
        .avatar = map["avatar"].text(),
        .phone = map["phone"].textOr(),
        .inviteCode = map["inviteCode"].textOr(),
        .inviteShow = account::isTruthy(map["inviteShow"]),
        .location = map["location"].textOr(),
        .privileged = account::isTruthy(map["privileged"]),
        .isOfficial = account::isTruthy(map["isOfficial"]),
        .meetingEnabled = account::isTruthy(map["meetingEnabled"]),
    };
}

QString AuthSession::encode() const {
    const Json map = Json::object({
        {"userId", userId},
        {"loginname", loginname},
        {"nick", nick},
        {"avatar", avatar},
        {"phone", phone},
        {"inviteCode", inviteCode},
        {"inviteShow", inviteShow},
        {"location", location},
        {"privileged", privileged},
        {"isOfficial", isOfficial},
        {"meetingEnabled", meetingEnabled},
    });
    return map.encode();
}

AuthSession AuthSession::copyWith(const Changes& changes) const {
    AuthSession copy = *this;
    copy.avatar = changes.avatar ? changes.avatar : avatar;
    copy.loginname = changes.loginname.value_or(loginname);
    copy.nick = changes.nick.value_or(nick);
    return copy;
}

AuthSession AuthSession::withFallbackLoginname(const QString& fallback) const {
    if (!loginname.isEmpty() || fallback.isEmpty()) {
        return *this;
    }
    return copyWith({.loginname = fallback, .nick = nick.isEmpty() ? fallback : nick});
}

} // namespace quorvia
