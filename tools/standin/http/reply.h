#pragma once

#include "standin/http/blob.h"
#include "standin/http/request.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

#include <functional>
#include <optional>

namespace standin {

class Socket;

struct Reply {
    int status = 200;
    Fields headers;
    Blob body;
    /// Sends the body in chunks, without saying its length.
    bool chunked = false;
    /// When set, the request is accepted as a WebSocket, which is handed to this function.
    std::function<void(Socket&)> onSocket;
    /// When set, sent in place of the status line and the headers.
    std::optional<QByteArray> verbatimHead;

    /// The envelope of a success: `{"ok": true, "data": …}`.
    [[nodiscard]] static Reply ok(const QJsonValue& data = QJsonValue::Undefined);
    /// The envelope of a failure, with status 200: `{"ok": false, "msg": …, "code": …}`.
    [[nodiscard]] static Reply fail(const QString& message, std::optional<int> code = {},
                                    const QJsonValue& data = QJsonValue::Undefined);
    [[nodiscard]] static Reply json(const QJsonObject& object, int status = 200);
    /// Any status and body. JSON whose order or spelling matters is given this way.
    [[nodiscard]] static Reply raw(int status, Blob body = {}, const QString& contentType = "application/json");
    [[nodiscard]] static Reply notFound();
    [[nodiscard]] static Reply notSignedIn();
    [[nodiscard]] static Reply rateLimited(int retryAfterSeconds);
    /// The server's admission queue is full.
    [[nodiscard]] static Reply busy(int retryAfterSeconds);
    [[nodiscard]] static Reply redirect(int status, const QString& location);
    /// Bytes that are no HTTP reply, sent as they are.
    [[nodiscard]] static Reply verbatim(QByteArray bytes);
    [[nodiscard]] static Reply webSocket(std::function<void(Socket&)> onOpen = [](Socket&) {});

    /// A "Content-Length" given here replaces the true one.
    [[nodiscard]] Reply withHeader(const QString& name, const QString& value) const;
    [[nodiscard]] Reply withCookie(const QString& name, const QString& value) const;
    [[nodiscard]] Reply withStatus(int replacement) const;
    [[nodiscard]] Reply inChunks() const;

    /// The status line and the headers, as they are sent.
    [[nodiscard]] QByteArray head() const;
    [[nodiscard]] QJsonObject envelope() const;
};

[[nodiscard]] QByteArray compactJson(const QJsonObject& object);
[[nodiscard]] QByteArray compactJson(const QJsonArray& array);

} // namespace standin
