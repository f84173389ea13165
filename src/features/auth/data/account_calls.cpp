#include "features/auth/data/account_calls.h"

#include "features/auth/domain/account_readers.h"

#include <QCryptographicHash>

namespace quorvia {

Task<> AccountCalls::_submit(QString path, Form fields, std::stop_token stop) {
    co_await _api->postForm(path, fields, {}, stop);
}

Task<> AccountCalls::_sendSmsCode(QString phone, SmsPurpose purpose) {
    const auto send = [&](const QString& path, const Form& fields) {
        return purpose.asForm ? _api->postForm(path, fields) : _api->getJson(path, {.query = fields});
    };
    Form fields{{"biztype", purpose.biztype}, {"mobile", phone}};
    co_await send(u"/sms/beforeCheck.tio_x"_s, fields);
    co_await send(u"/sms/send.tio_x"_s,
                  fields.merge({{"captchaVerification", ""}, {"type", purpose.type}, {"smsType", purpose.type}}));
}

Task<QString> AccountCalls::_storedText(QString key) {
    co_return (co_await _store->readString(key)).value_or(QString());
}

QString requireText(const QString& text, const QString& complaint) {
    return isBlank(text) ? throw ApiException(complaint) : trim(text);
}

std::optional<QString> unlessBlank(const QString& text) {
    return isBlank(text) ? std::nullopt : std::optional(trim(text));
}

QString uploadedAddress(const Json& reply, std::initializer_list<Key> keys, const QString& complaint) {
    for (const Key key : keys) {
        const bool isPlain = !reply[key].isObject() && !reply[key].isArray();
        if (const QString address = account::firstText(reply, {key}); isPlain && !address.isEmpty()) {
            return address;
        }
    }
    throw ApiException(complaint);
}

QString passwordDigest(const QString& loginname, const QString& password) {
    if (password.size() < 6 || password.size() > 16) {
        throw ApiException(u"密码为6-16位"_s);
    }
    const QString salted = u"${"_s + loginname + u'}' + password;
    return QString::fromLatin1(QCryptographicHash::hash(salted.toUtf8(), QCryptographicHash::Md5).toHex());
}

} // namespace quorvia
