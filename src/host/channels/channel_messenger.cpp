#include "host/channels/channel_messenger.h"

#include <utility>

namespace quorvia::host {

using namespace host_api;

void ChannelMessenger::setHandler(QStringView channel, Handler handler) {
    _handlers[channel.toString()] = std::move(handler);
}

void ChannelMessenger::send(QString channel, MethodCall call, ReplyHandler onReply) {
    if (!_queue) {
        return;
    }
    auto deliver = [this, channel = std::move(channel), call = std::move(call), onReply = std::move(onReply)] {
        onReply(_answer(channel, call));
    };
    QMetaObject::invokeMethod(_queue.get(), std::move(deliver), Qt::QueuedConnection);
}

void ChannelMessenger::close() {
    _queue.reset();
}

Reply ChannelMessenger::_answer(const QString& channel, const MethodCall& call) const {
    const auto handler = _handlers.find(channel);
    return handler == _handlers.end() ? NotImplemented{} : handler->second(call);
}

} // namespace quorvia::host
