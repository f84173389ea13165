#pragma once

#include "base/clock.h"
#include "base/json.h"
#include "base/task.h"
#include "shared/components/kit/binding/state.h"
#include "shared/components/kit/binding/view.h"

namespace quorvia {

class ChatController;

/// A dot and a word that tell whether the peer of the open conversation is online. Made anew for each conversation.
class ChatOnlineIndicator final : public ui::View {
public:
    enum class Status { asking, unknown, online, offline };

    explicit ChatOnlineIndicator(ChatController& controller);

private:
    void _refreshIfSeen();
    Task<> _load();

    ChatController& _controller;
    ui::State<Status> _status{this, Status::asking};
    ui::State<bool> _loading{this};
    bool _inForeground = true;
    Timer _refreshTimer;
};

/// Reads the server's answer about a peer being online, which names it in many ways.
[[nodiscard]] ChatOnlineIndicator::Status peerOnlineStatusOf(const Json& answer);

} // namespace quorvia
