#pragma once

#include "standin/chat/media/media_store.h"
#include "standin/chat/media/uploads.h"
#include "standin/chat/rules/call_exchange.h"
#include "standin/chat/rules/forward_jobs.h"
#include "standin/chat/rules/friend_service.h"
#include "standin/chat/rules/group_service.h"
#include "standin/chat/rules/messenger.h"
#include "standin/chat/socket/connections.h"
#include "standin/chat/state/chat_state.h"

#include <QSet>

namespace standin::chat {

/// The gate that spreads out reconnecting clients.
struct Admission {
    /// The next so many requests are told to wait.
    int refusals = 0;
    int retryAfterMs = 1000;
    /// Granted and not handed back yet.
    QSet<QString> openTickets;
};

/// Everything that the chat endpoints and the IM socket work on.
struct Services {
    Services(World& world, Media& files) : state(world), media(files) {}
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;

    ChatState state;
    MediaStore media;
    Uploads uploads;
    Admission admission;
    Connections connections;
    Messenger messenger{state, connections};
    GroupService groups{state, connections, messenger};
    FriendService friends{state, connections, messenger};
    CallExchange calls{state, connections, messenger};
    ForwardJobs forwards{messenger};
};

} // namespace standin::chat
