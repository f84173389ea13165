#include "core/network/api/envelope.h"

#include "base/text.h"
#include "core/network/api/retry_after.h"
#include "core/network/api_errors.h"

#include <algorithm>
#include <initializer_list>

namespace quorvia {
namespace {

using Texts = std::initializer_list<QStringView>;

bool containsAny(const QString& text, Texts markers) {
    return std::ranges::any_of(markers, [&text](QStringView marker) { return text.contains(marker); });
}

bool startsWithAny(const QString& text, Texts prefixes) {
    return std::ranges::any_of(prefixes, [&text](QStringView prefix) { return text.startsWith(prefix); });
}

bool equalsAny(QStringView text, Texts candidates) {
    return std::ranges::find(candidates, text) != candidates.end();
}

QString firstNonEmptyText(const Json& envelope, std::initializer_list<Key> keys) {
    for (const Key& key : keys) {
        if (QString text = trim(envelope[key].textOr()); !text.isEmpty()) {
            return text;
        }
    }
    return {};
}

std::optional<qint64> responseCode(const Json& envelope) {
    return parseInteger(envelope.firstOf({"code", "errorCode"}).textOr());
}

bool isPlainSuccessText(const QString& text) {
    const QString lower = trim(text).toLower();
    if (containsAny(lower, {u"不成功", u"未成功", u"未能成功", u"没有成功"})) {
        return false;
    }
    const QString compact = lower.simplified().remove(u' ');
    return equalsAny(lower, {u"", u"ok", u"success", u"true", u"1", u"200"}) ||
           equalsAny(compact, {u"http200", u"http/1.0200", u"http/1.1200"}) ||
           startsWithAny(lower, {u"http 200 ", u"http/1.0 200", u"http/1.1 200"}) ||
           containsAny(lower, {u"status:200", u"\"status\":200", u"成功"});
}

bool isServerUnavailableText(const QString& text, int statusCode) {
    const QString lower = text.toLower();
    return containsAny(lower, {u"bad gateway", u"service unavailable", u"gateway timeout"}) ||
           (statusCode >= 500 && containsAny(lower, {u"502", u"503", u"504", u"<html", u"<!doctype html"}));
}

Json asEnvelope(const Json& value) {
    return value.isObject() ? value : Json::object({{"data", value}});
}

Json decodeJson(const HttpReply& reply) {
    if (const std::optional<Json> value = Json::parse(reply.body)) {
        return asEnvelope(*value);
    }
    const QString text = trim(QString::fromUtf8(reply.body));
    if (text.isEmpty()) {
        return Json::object();
    }
    // Malformed UTF-8 has been replaced by now, so one cut character does not cost the whole reply.
    if (const std::optional<Json> value = Json::parse(text)) {
        return asEnvelope(*value);
    }
    if (isServerUnavailableText(text, reply.statusCode)) {
        throw ApiException::connectionFailure();
    }
    if (reply.isSuccess() && isPlainSuccessText(text)) {
        return Json::object({{"ok", true}, {"data", text}});
    }
    if (reply.statusCode < 400) {
        throw ApiException(u"数据解析失败，请稍后重试"_s, {.statusCode = reply.statusCode});
    }
    throw ApiException(u"服务器返回异常，请稍后重试"_s, {.code = reply.statusCode, .statusCode = reply.statusCode});
}

void requireAdmission(const HttpReply& reply, Instant now) {
    if (reply.statusCode != 503 || !reply.headers.value(u"Retry-After")) {
        return;
    }
    if (const Json body = Json::parse(reply.body); responseCode(body) == ApiException::kAdmissionBusyCode) {
        throw ApiException(kServerBusyMessage.toString(), {.recoverable = true,
                                                           .code = ApiException::kAdmissionBusyCode,
                                                           .data = body["data"],
                                                           .statusCode = reply.statusCode,
                                                           .retryAfter = retryAfterDuration(reply.headers, now)});
    }
}

void requireSignedIn(const Json& envelope) {
    const std::optional<qint64> code = responseCode(envelope);
    if (code == 401 || code == 40101 ||
        isAuthExpiredMessage(firstNonEmptyText(envelope, {"msg", "message", "error"}))) {
        throw AuthExpiredException(localizedApiMessage(firstNonEmptyText(envelope, {"msg", "message"})));
    }
}

ApiException refusal(const QString& message, const Json& envelope, int statusCode) {
    return ApiException(localizedApiMessage(message),
                        {.code = responseCode(envelope), .data = envelope["data"], .statusCode = statusCode});
}

} // namespace

Json readEnvelope(const HttpReply& reply, Instant now) {
    requireAdmission(reply, now);
    requireServedStatus(reply, now);
    Json envelope = decodeJson(reply);
    requireSignedIn(envelope);

    // Some endpoints answer `ok` false together with a text that says they succeeded.
    if (reply.isSuccess() && (envelope["ok"].asBool() != false ||
                              isPlainSuccessText(firstNonEmptyText(envelope, {"msg", "message", "data"})))) {
        return envelope;
    }
    const QString message = envelope.firstOf({"msg", "message"}).textOr(u"HTTP %1"_s.arg(reply.statusCode));
    throw refusal(message, envelope, reply.statusCode);
}

void requireServedStatus(const HttpHead& head, Instant now) {
    if (head.statusCode == 401) {
        throw AuthExpiredException();
    }
    if (head.statusCode == 429) {
        throw ApiException::rateLimited(retryAfterDuration(head.headers, now));
    }
    if ((head.statusCode >= 502 && head.statusCode <= 504) || head.statusCode >= 520) {
        throw ApiException::connectionFailure();
    }
}

void rejectWithEnvelope(const HttpReply& reply, const QString& fallbackMessage) {
    const Json envelope = decodeJson(reply);
    requireSignedIn(envelope);
    const QString message = firstNonEmptyText(envelope, {"msg", "message"});
    throw refusal(message.isEmpty() ? fallbackMessage : message, envelope, reply.statusCode);
}

} // namespace quorvia
