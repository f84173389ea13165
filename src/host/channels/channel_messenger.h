#pragma once

#include "host_api/host_api.h"

#include <QObject>

#include <functional>
#include <map>
#include <memory>

namespace quorvia::host {

/// Carries the application's calls to the handler of their channel, one per event.
class ChannelMessenger final : public host_api::Messenger {
public:
    using Handler = std::function<host_api::Reply(const host_api::MethodCall&)>;

    void setHandler(QStringView channel, Handler handler);
    void send(QString channel, host_api::MethodCall call, host_api::ReplyHandler onReply) override;

    /// Drops the calls that wait and all later ones unanswered, as their sender is about to go.
    void close();

private:
    [[nodiscard]] host_api::Reply _answer(const QString& channel, const host_api::MethodCall& call) const;

    std::map<QString, Handler> _handlers;
    /// The waiting calls are this object's posted events.
    std::unique_ptr<QObject> _queue = std::make_unique<QObject>();
};

} // namespace quorvia::host
