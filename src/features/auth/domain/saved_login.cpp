#include "features/auth/domain/saved_login.h"

#include "base/error_hook.h"

namespace quorvia {

SavedLoginAccount SavedLoginAccount::decode(const QString& text) {
    const Json map = Json::parse(text);
    if (!map.isObject()) {
        throw Error(u"invalid saved account"_s);
    }
    return {
        .account = map["account"].textOr(),
        .password = map["password"].textOr(),
        .userId = map["userId"].textOr(),
        .nick = map["nick"].textOr(),
        .avatar = map["avatar"].textOr(),
        .updatedAt = parseIsoTime(map["updatedAt"].textOr()).value_or(IsoTime()).instant,
        .enterpriseId = map["enterpriseId"].textOr(),
        .enterpriseName = map["enterpriseName"].textOr(),
        .protectedPassword = map["protectedPassword"].textOr(),
    };
}

QString SavedLoginAccount::encodeProtected(const QString& sealedPassword) const {
    if (sealedPassword.isEmpty()) {
        throw Error(u"protected password is required"_s);
    }
    const Json map = Json::object({
        {"account", account},
        {"passwordProtection", "windows-dpapi-v1"},
        {"protectedPassword", sealedPassword},
        {"userId", userId},
        {"nick", nick},
        {"avatar", avatar},
        {"updatedAt", toIsoText(updatedAt, TimeZone::local)},
        {"enterpriseId", enterpriseId},
        {"enterpriseName", enterpriseName},
    });
    return map.encode();
}

bool SavedLoginAccount::isSameAccount(const SavedLoginAccount& other) const {
    if (!isBlank(enterpriseId) && !isBlank(other.enterpriseId) && trim(enterpriseId) != trim(other.enterpriseId)) {
        return false;
    }
    return trim(account).toLower() == trim(other.account).toLower() || (!userId.isEmpty() && userId == other.userId);
}

QString SavedLoginAccount::displayName() const {
    for (const QString& name : {nick, account}) {
        if (!isBlank(name)) {
            return trim(name);
        }
    }
    return isBlank(userId) ? u"账号"_s : u"UID "_s + userId;
}

QString SavedLoginAccount::enterpriseLabel() const {
    const QString code = trim(enterpriseId);
    const QString name = trim(enterpriseName);
    if (code.isEmpty()) {
        return name.isEmpty() ? u"企业信息待补全"_s : name;
    }
    return name.isEmpty() ? u"企业编码："_s + code : u"%1（%2）"_s.arg(name, code);
}

} // namespace quorvia
