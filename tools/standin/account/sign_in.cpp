#include "standin/account/sign_in.h"

#include "standin/account/devices.h"
#include "standin/account/passwords.h"
#include "standin/account/registration.h"
#include "standin/account/sms.h"
#include "standin/server.h"

namespace standin {
namespace {

Reply currentUser(const Call& call) {
    const Account& user = call.user();
    return Reply::ok(QJsonObject{
        {"id", user.id},
        {"loginname", user.loginName},
        {"nick", user.nick},
        {"avatar", user.avatar},
        {"phone", user.phone},
        {"invitecode", inviteCodeOf(user)},
        {"inviteshow", 1},
        {"country", "中国"},
        {"province", "浙江"},
        {"city", "杭州"},
        {"privileged", user.privileged},
        {"isOfficial", user.official},
        {"meetingEnabled", user.meetingEnabled},
    });
}

} // namespace

SignIn::SignIn(Server& server)
    : _world(server.world()),
      _sms(server.family<Sms>()),
      _passwords(server.family<Passwords>()),
      _devices(server.family<Devices>()) {
    server.router().openApi().post("/login.tio_x", this, &SignIn::_signIn);
    const Router::Scope api = server.router().api();
    api.get("/user/curr", currentUser);
    api.post("/logout.tio_x", this, &SignIn::_signOut);
    api.get("/user/logoutOptions.tio_x",
            [this](const Call& call) { return Reply::ok(smsOptions(cancellationNeedsSms, call.user())); });
    api.post("/user/logoutcheck.tio_x", [this](const Call& call) {
        _checkCancellation(call);
        return Reply::ok();
    });
    api.post("/user/logout.tio_x", this, &SignIn::_cancel);
}

Reply SignIn::_signIn(const Call& call) {
    const QString name = call.text("loginname");
    const QString code = call.textOr("authcode");
    const Account* account = _world.findAccount(call.enterprise().id, name);
    if (code.isEmpty()) {
        require(account && _passwords.accepts(*account, name, call.text("pd5")), "账号或密码不正确");
    } else {
        require(account, "该手机号尚未注册");
        _sms.check(Sms::Purpose::SignIn, account->phone, code);
    }
    const Device& device = _devices.admit(call, *account);
    // A device that had to be approved first comes back with the same code.
    if (!code.isEmpty()) {
        _sms.redeem(Sms::Purpose::SignIn, account->phone, code);
    }
    return Reply::ok().withCookie(kSessionCookie, _world.signIn(account->id, device.installation).token);
}

Reply SignIn::_signOut(const Call& call) {
    // A copy, as the session's own token ends with it.
    _world.endSession(QString(call.session().token));
    return Reply::ok();
}

void SignIn::_checkCancellation(const Call& call) const {
    require(call.number("uid") == call.userId(), "只能注销自己的账号");
    require(cancellationObstacle.isEmpty(), cancellationObstacle);
}

Reply SignIn::_cancel(const Call& call) {
    _checkCancellation(call);
    Account& user = call.user();
    if (cancellationNeedsSms && !user.phone.isEmpty()) {
        _sms.redeem(Sms::Purpose::Cancellation, user.phone, call.textOr("code"));
    }
    // The record stays for the messages that name it, but nobody can sign in to it.
    user.loginName.clear();
    user.phone.clear();
    user.avatar.clear();
    user.nick = "已注销用户";
    _world.endSessionsOf(user.id);
    return Reply::ok();
}

} // namespace standin
