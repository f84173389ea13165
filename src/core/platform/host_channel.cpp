#include "core/platform/host_channel.h"

#include "base/text.h"

#include <utility>

namespace quorvia {

namespace {

host_api::Messenger* currentMessenger = nullptr;

Task<host_api::Reply> send(const QString& channel, host_api::MethodCall call) {
    if (!currentMessenger) {
        return Task<host_api::Reply>::ready(host_api::NotImplemented{});
    }
    const Completer<host_api::Reply> answer;
    currentMessenger->send(channel, std::move(call),
                           [answer](host_api::Reply reply) { answer.complete(std::move(reply)); });
    return answer.task();
}

} // namespace

MissingHostHandlerException::MissingHostHandlerException(const QString& channel, const QString& method)
    : Error(u"The host has no handler for %1 on the channel %2"_s.arg(method, channel)) {}

HostCallException::HostCallException(QString code, const QString& message) : Error(message), _code(std::move(code)) {}

HostConnection::HostConnection(host_api::Messenger& messenger)
    : _previous(std::exchange(currentMessenger, &messenger)) {}

HostConnection::~HostConnection() {
    currentMessenger = _previous;
}

Task<host_api::Value> callHost(QStringView channel, host_api::MethodCall call) {
    const QString name = channel.toString();
    const host_api::Reply reply = co_await send(name, call);
    if (const auto* success = std::get_if<host_api::Success>(&reply)) {
        co_return success->value;
    }
    if (const auto* error = std::get_if<host_api::Error>(&reply)) {
        throw HostCallException(error->code, error->message);
    }
    throw MissingHostHandlerException(name, call.method);
}

Task<host_api::Value> callHostBestEffort(QStringView channel, host_api::MethodCall call) {
    const host_api::Reply reply = co_await send(channel.toString(), std::move(call));
    const auto* success = std::get_if<host_api::Success>(&reply);
    co_return success ? success->value : host_api::Value{};
}

} // namespace quorvia
