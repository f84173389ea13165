#include "standin/account/registration.h"

#include "standin/account/passwords.h"
#include "standin/account/profiles.h"
#include "standin/account/sms.h"
#include "standin/server.h"
#include "standin/services/client_config.h"
#include "standin/services/media.h"

#include <algorithm>
#include <optional>

namespace standin {
namespace {

using Type = RegistrationRules::Type;
using IdentityCheck = RegistrationRules::IdentityCheck;

int flag(bool on) {
    return on ? 1 : 2;
}

} // namespace

QString inviteCodeOf(const Account& account) {
    return "Q" + account.uid();
}

Registration::Registration(Server& server)
    : _world(server.world()),
      _sms(server.family<Sms>()),
      _passwords(server.family<Passwords>()),
      _profiles(server.family<Profiles>()) {
    const Router::Scope api = server.router().openApi();
    api.get("/register/properties.tio_x", [this](const Call& call) { return Reply::ok(_properties(call)); });
    server.family<ClientConfig>().enterpriseSwitches = std::bind_front(&Registration::_properties, this);
    api.post("/register/upload.tio_x",
             [&media = server.family<Media>()](const Call& call) { return Reply::ok(media.store(call.file("file"))); });
    for (const Type type : {Type::Email, Type::Phone, Type::AccountName}) {
        api.post(QString("/register/%1.tio_x").arg(static_cast<int>(type)),
                 std::bind_front(&Registration::_register, this, type));
    }
}

QJsonObject Registration::_properties(const Call& call) {
    const RegistrationRules& current = rules(call.enterprise().id);
    QJsonObject properties{
        {"isOpenRegister", flag(current.open)},
        {"registerType", static_cast<int>(current.type)},
        {"isOpenInviteCode", flag(current.inviteCodeRequired)},
        {"isOpenVerifyCode", flag(current.smsCodes)},
        {"isOpenUploadAvatar", flag(current.avatarUpload)},
        {"isOpenPhoneIdentityVerification", flag(current.identityCheck != IdentityCheck::None)},
    };
    if (current.identityCheck == IdentityCheck::ThreeFactor) {
        properties["identityPolicy"] =
            QJsonObject{{"enabled", true}, {"verificationMode", "tencent_phone_three_factor"}};
    }
    return properties;
}

Reply Registration::_register(Type type, const Call& call) {
    const QString enterpriseId = call.enterprise().id;
    const RegistrationRules& current = rules(enterpriseId);
    require(current.open && current.type == type, "企业未开放此注册方式");
    require(current.identityCheck == IdentityCheck::None || type == Type::Phone, "请使用手机号注册");
    require(call.textOr("agreement") == "on", "请先同意用户协议");

    Account account{.nick = call.text("nick"),
                    .loginName = call.text("loginname"),
                    .enterpriseId = enterpriseId,
                    .avatar = call.textOr("avatar")};
    const QString digest = call.text("pwd");
    require(!_world.findAccount(enterpriseId, account.loginName), "该账号已被注册");
    _checkInvitation(call);

    std::optional<Identity> identity;
    if (current.identityCheck == IdentityCheck::ThreeFactor) {
        identity = {.name = call.text("name"), .number = call.text("idcard"), .status = Identity::Status::Verified};
        requireIdentityNumber(identity->number);
    }
    if (type == Type::Phone) {
        account.phone = account.loginName;
        _sms.redeem(Sms::Purpose::Registration, account.phone, call.text("code"));
    }

    const Account& added = _world.addAccount(account);
    _passwords.setDigest(added, digest);
    if (identity) {
        _profiles.identities[added.id] = *identity;
    }
    return Reply::ok();
}

void Registration::_checkInvitation(const Call& call) {
    const QString code = call.textOr("parentinvitecode");
    if (code.isEmpty()) {
        require(!rules(call.enterprise().id).inviteCodeRequired, "请输入邀请码");
        return;
    }
    const auto invites = [&](const auto& entry) {
        return entry.second.enterpriseId == call.enterprise().id && inviteCodeOf(entry.second) == code;
    };
    require(std::ranges::any_of(_world.accounts(), invites), "邀请码无效");
}

} // namespace standin
