#include "features/auth/data/registration_calls.h"

#include "features/auth/domain/registration_options.h"

#include <QRegularExpression>

namespace quorvia {
namespace {

constexpr int kRegistrationBiztype = 2;

void checkEmail(const QString& address) {
    static const QRegularExpression email(uR"(\A[^@\s]+@[^@\s]+\.[^@\s]+\z)"_s,
                                          QRegularExpression::UseUnicodePropertiesOption);
    if (!email.match(address).hasMatch()) {
        throw ApiException(u"请输入正确的邮箱"_s);
    }
}

void checkAccountName(const QString& name) {
    static const QRegularExpression lettersAndDigits(uR"(\A[A-Za-z0-9]+\z)"_s);
    if (name.size() < 6 || name.size() > 21) {
        throw ApiException(u"账号长度为6-21位"_s);
    }
    if (!lettersAndDigits.match(name).hasMatch()) {
        throw ApiException(u"账号只能包含字母和数字"_s);
    }
}

Form formOf(const Registration& registration, const std::optional<QString>& smsCode = std::nullopt) {
    const QString loginname = trim(registration.loginname);
    return {
        {"loginname", loginname},
        {"pwd", passwordDigest(loginname, registration.password)},
        {"nick", unlessBlank(registration.nickname).value_or(loginname)},
        {"code", smsCode},
        {"agreement", "on"},
        {"parentinvitecode", trim(registration.inviteCode)},
        {"avatar", unlessBlank(registration.avatarUrl)},
    };
}

} // namespace

Task<> RegistrationCalls::registerAccount(Registration registration, qint64 registerType) {
    if (registerType == RegistrationOptions::kByEmail) {
        checkEmail(trim(registration.loginname));
    } else {
        checkAccountName(trim(registration.loginname));
    }
    co_await _submit(u"/register/%1.tio_x"_s.arg(registerType), formOf(registration).set("type", 1));
}

Task<> RegistrationCalls::registerPhone(Registration registration, PhoneProof proof) {
    registration.loginname = requireText(registration.loginname, u"请输入手机号"_s);
    Form fields = formOf(registration, requireText(proof.smsCode, u"请输入验证码"_s));
    fields.set("name", unlessBlank(proof.realName)).set("idcard", unlessBlank(proof.idNumber.toUpper()));
    co_await _submit(u"/register/2.tio_x"_s, fields);
}

Task<> RegistrationCalls::sendRegisterSmsCode(QString phone) {
    co_await _sendSmsCode(requireText(phone, u"请输入手机号"_s), {.biztype = kRegistrationBiztype, .type = "register"});
}

Task<> RegistrationCalls::verifyRegisterSmsCode(QString code, QString phone) {
    const Form query{
        {"biztype", kRegistrationBiztype},
        {"mobile", requireText(phone, u"请输入手机号"_s)},
        {"code", requireText(code, u"请输入短信验证码"_s)},
    };
    co_await _api->getJson(u"/sms/check.tio_x"_s, {.query = query});
}

Task<QString> RegistrationCalls::uploadRegistrationAvatar(QString path) {
    const Json reply =
        co_await _api->postMultipart(u"/register/upload.tio_x"_s, {
                                                                      .fieldName = u"file"_s,
                                                                      .filePath = requireText(path, u"头像文件为空"_s),
                                                                      .filename = u"temp.jpg"_s,
                                                                      .mimeType = u"image/jpeg"_s,
                                                                  });
    co_return uploadedAddress(reply, {"data", "url", "path", "filePath"}, u"注册头像上传失败"_s);
}

} // namespace quorvia
