#include "standin/account/passwords.h"

#include "standin/account/sms.h"
#include "standin/server.h"

#include <QCryptographicHash>

namespace standin {
namespace {

QString digestOf(const QString& name, const QString& password) {
    const QString salted = "${" + name + "}" + password;
    return QString::fromLatin1(QCryptographicHash::hash(salted.toUtf8(), QCryptographicHash::Md5).toHex());
}

QString newPassword(const Call& call) {
    const QString password = call.text("newPwd");
    require(password.size() >= 6 && password.size() <= 16, "新密码应为6-16位");
    return password;
}

} // namespace

Passwords::Passwords(Server& server) : _sms(server.family<Sms>()) {
    const Router::Scope api = server.router().api();
    api.get("/user/passwordOptions.tio_x",
            [this](const Call& call) { return Reply::ok(smsOptions(smsEnabled, call.user())); });
    api.post("/user/updatePwd.tio_x", this, &Passwords::_change);
    api.post("/user/updatePwdBySms.tio_x", this, &Passwords::_changeBySms);
    api.post("/user/sendPasswordSms.tio_x", [this](const Call& call) {
        require(smsEnabled, "短信验证未开启");
        _sms.send(Sms::Purpose::Password, call.user().phone);
        return Reply::ok();
    });
}

bool Passwords::accepts(const Account& account, const QString& name, const QString& digest) const {
    return digest == _digests.value(account.id, digestOf(name, account.password));
}

Reply Passwords::_change(const Call& call) {
    Account& user = call.user();
    require(accepts(user, user.loginName, digestOf(user.loginName, call.text("initPwd"))), "当前密码不正确");
    _set(user, newPassword(call));
    return Reply::ok();
}

Reply Passwords::_changeBySms(const Call& call) {
    const QString password = newPassword(call);
    _sms.redeem(Sms::Purpose::Password, call.user().phone, call.text("code"));
    _set(call.user(), password);
    return Reply::ok();
}

void Passwords::_set(Account& account, const QString& password) {
    account.password = password;
    _digests.remove(account.id);
}

} // namespace standin
