#pragma once

#include "features/chat/data/controller/groups/group_membership.h"
#include "features/chat/data/controller/incoming/server_notices.h"

#include <functional>

namespace quorvia {

/// Hands each packet to the collaborator that applies it.
class PacketRouter : public ChatService {
public:
    struct Uses {
        IncomingMessages& incoming;
        HistoryLoader& history;
        MessageOperations& operations;
        GroupMembership& membership;
        ServerNotices& notices;
    };

    PacketRouter(const ChatState& state, const Uses& uses) : ChatService(state), _uses(uses) {}

    /// Is offered every packet first, and answers true for one that it took.
    std::function<bool(const ImPacket&)> handleCallPacket;

    void handlePacket(const ImPacket& packet);

private:
    void _applyChatPacket(const ImPacket& packet);
    void _recordIfSlow(int command, Duration elapsed) const;

    Uses _uses;
};

} // namespace quorvia
