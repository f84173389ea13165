#include "standin/http/reply.h"

#include <QJsonDocument>

namespace standin {
namespace {

constexpr int kAdmissionBusyCode = 42901;

} // namespace

QByteArray compactJson(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray compactJson(const QJsonArray& array) {
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

Reply Reply::ok(const QJsonValue& data) {
    QJsonObject envelope{{"ok", true}};
    envelope.insert("data", data);
    return json(envelope);
}

Reply Reply::fail(const QString& message, std::optional<int> code, const QJsonValue& data) {
    QJsonObject envelope{{"ok", false}, {"msg", message}};
    if (code) {
        envelope.insert("code", *code);
    }
    envelope.insert("data", data);
    return json(envelope);
}

Reply Reply::json(const QJsonObject& object, int status) {
    return raw(status, compactJson(object), "application/json;charset=UTF-8");
}

Reply Reply::raw(int status, Blob body, const QString& contentType) {
    return {.status = status, .headers = {{"Content-Type", contentType}}, .body = std::move(body)};
}

Reply Reply::notFound() {
    return raw(404, "Not Found", "text/plain");
}

Reply Reply::notSignedIn() {
    return fail("请先登录", 401).withStatus(401);
}

Reply Reply::rateLimited(int retryAfterSeconds) {
    return fail("请求过于频繁").withStatus(429).withHeader("Retry-After", QString::number(retryAfterSeconds));
}

Reply Reply::busy(int retryAfterSeconds) {
    return fail("服务器繁忙", kAdmissionBusyCode)
        .withStatus(503)
        .withHeader("Retry-After", QString::number(retryAfterSeconds));
}

Reply Reply::redirect(int status, const QString& location) {
    return {.status = status, .headers = {{"Location", location}}};
}

Reply Reply::verbatim(QByteArray bytes) {
    return {.verbatimHead = std::move(bytes)};
}

Reply Reply::webSocket(std::function<void(Socket&)> onOpen) {
    return {.status = 101, .onSocket = std::move(onOpen)};
}

Reply Reply::withHeader(const QString& name, const QString& value) const {
    Reply copy = *this;
    copy.headers.add(name, value);
    return copy;
}

Reply Reply::withCookie(const QString& name, const QString& value) const {
    return withHeader("Set-Cookie", name + u'=' + value + "; Path=/; HttpOnly");
}

Reply Reply::withStatus(int replacement) const {
    Reply copy = *this;
    copy.status = replacement;
    return copy;
}

Reply Reply::inChunks() const {
    Reply copy = *this;
    copy.chunked = true;
    return copy;
}

QByteArray Reply::head() const {
    if (verbatimHead) {
        return *verbatimHead;
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + (status < 400 ? " OK\r\n" : " Error\r\n");
    for (const auto& [name, value] : headers.pairs()) {
        head += name.toUtf8() + ": " + value.toUtf8() + "\r\n";
    }
    if (chunked) {
        head += "Transfer-Encoding: chunked\r\n";
    } else if (!headers.names().contains("content-length", Qt::CaseInsensitive)) {
        head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    }
    return head + "\r\n";
}

QJsonObject Reply::envelope() const {
    return QJsonDocument::fromJson(body.bytes()).object();
}

} // namespace standin
