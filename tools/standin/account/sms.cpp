#include "standin/account/sms.h"

#include "standin/server.h"

#include <QRandomGenerator>
#include <QRegularExpression>

namespace standin {
namespace {

constexpr int kLifetimeSeconds = 300;

Sms::Purpose purposeOf(const Call& call) {
    using enum Sms::Purpose;
    for (const Sms::Purpose purpose : {Registration, SignIn, Cancellation}) {
        if (call.number("biztype") == static_cast<int>(purpose)) {
            return purpose;
        }
    }
    throw Refusal("短信类型不正确");
}

} // namespace

QString randomCode() {
    return QString::number(QRandomGenerator::system()->bounded(100'000, 1'000'000));
}

QString maskedPhone(const QString& phone) {
    return phone.isEmpty() ? QString() : phone.left(3) + "****" + phone.right(4);
}

QJsonObject smsOptions(bool enabled, const Account& user) {
    return {{"smsVerificationEnabled", enabled},
            {"hasPhone", !user.phone.isEmpty()},
            {"phoneMasked", maskedPhone(user.phone)}};
}

Sms::Sms(Server& server) : _world(server.world()) {
    const Endpoint preCheck = [this](const Call& call) {
        _admit(call);
        return Reply::ok();
    };
    const Endpoint sendCode = [this](const Call& call) {
        _admit(call);
        send(purposeOf(call), call.text("mobile"));
        return Reply::ok();
    };
    const Router::Scope api = server.router().openApi();
    api.get("/sms/beforeCheck.tio_x", preCheck);
    api.post("/sms/beforeCheck.tio_x", preCheck);
    api.get("/sms/send.tio_x", sendCode);
    api.post("/sms/send.tio_x", sendCode);
    api.get("/sms/check.tio_x", [this](const Call& call) {
        check(purposeOf(call), call.text("mobile"), call.text("code"));
        return Reply::ok();
    });
}

void Sms::send(Purpose purpose, const QString& phone) {
    require(!phone.isEmpty(), "当前账号未绑定手机号");
    const QString code = randomCode();
    _issued[{purpose, phone}] = {code, _world.now().addSecs(kLifetimeSeconds)};
    _lastCodes[phone] = code;
    if (onSent) {
        onSent(phone, code);
    }
}

void Sms::redeem(Purpose purpose, const QString& phone, const QString& code) {
    check(purpose, phone, code);
    _issued.erase({purpose, phone});
}

void Sms::_admit(const Call& call) {
    static const QRegularExpression kPhone(R"(\A1[0-9]{10}\z)");
    const QString phone = call.text("mobile");
    require(kPhone.match(phone).hasMatch(), "手机号格式不正确");
    const Account* owner = _world.findAccount(call.enterprise().id, phone);
    const Purpose purpose = purposeOf(call);
    if (purpose == Purpose::Registration) {
        require(!owner, "该手机号已注册");
    } else if (purpose == Purpose::SignIn) {
        require(owner, "该手机号尚未注册");
    } else {
        require(owner == &call.user(), "手机号与当前账号不符");
    }
}

void Sms::check(Purpose purpose, const QString& phone, const QString& code) const {
    const auto issued = _issued.find({purpose, phone});
    require(issued != _issued.end() && issued->second.code == code, "验证码不正确");
    require(_world.now() < issued->second.expiresAt, "验证码已过期，请重新获取");
}

} // namespace standin
