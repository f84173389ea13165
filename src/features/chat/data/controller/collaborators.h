/*
 * Holds the objects that the ChatController methods hand their work to. C++ builds members in the
 * order of declaration and destroys them in reverse, so the order here is part of the design and
 * must follow the dependencies. It runs from the context and the shared state through loaders,
 * rules and senders to the router and the lifecycle, which drive the rest.
 */
#pragma once

#include "features/chat/data/chat_repository.h"
#include "features/chat/data/controller/calls/call_session.h"
#include "features/chat/data/controller/chat_controller.h"
#include "features/chat/data/controller/connection/session_lifecycle.h"
#include "features/chat/data/controller/forwarding/broadcaster.h"
#include "features/chat/data/controller/forwarding/forward_tracker.h"
#include "features/chat/data/controller/incoming/packet_router.h"
#include "features/chat/data/controller/library/favorites_cache.h"
#include "features/chat/data/controller/library/message_files.h"
#include "features/chat/data/controller/library/session_recorder.h"
#include "features/chat/data/controller/library/sticker_library.h"
#include "features/chat/data/controller/people/friend_actions.h"
#include "features/chat/data/controller/sending/delivery_search.h"
#include "features/chat/data/controller/sending/media_sender.h"
#include "features/chat/data/controller/sending/message_actions.h"
#include "features/chat/data/controller/sending/text_sender.h"

namespace quorvia {

/// Everything behind the facade. Each member uses only those above it; the few calls that point back are signals,
/// which the constructor connects.
struct ChatController::Collaborators {
    // Only context, banner, recorder and calls need arguments from the setup or have no
    // initializer here; the others are built from members above them.
    explicit Collaborators(const Setup& setup);

    SessionContext context;
    ErrorBanner banner;

    ClientSwitches switches{context};
    StoreWriteBehind writeBehind{context};
    OpenConversation open{context, writeBehind};
    ConversationList list{context, open};
    // Bundles the six members above into one argument. The const fixes the bundle, while the
    // objects in it can still change.
    const ChatState state{context, banner, switches, writeBehind, open, list};

    ConnectionKeeper connection{context, banner};
    HomeLoader home{state};
    HistoryLoader history{state, connection};
    DeliveryCheck check{state, history};
    DeliverySearch search{state};
    GroupSettings groupSettings{state};
    SendPolicy policy{state, groupSettings};
    PeerSettings peerSettings{context};
    // One downloader serves both the sticker library and the message files, with the API client
    // the repository has at construction.
    const std::shared_ptr<MediaDownloader> downloader =
        std::make_shared<MediaDownloader>(context.repository()->apiClient());
    const std::shared_ptr<StickerLibrary> stickers = std::make_shared<StickerLibrary>(context, downloader);
    MessageFiles files{context, downloader};
    SessionRecorder recorder;
    FavoritesCache favorites{context, open};

    ChatNavigator navigator{state, history, policy};
    MessageOperations operations{state, home};
    IncomingMessages incoming{state, operations, history, home};
    // The inner braces are matched by position, so their order must follow the type they fill.
    GroupMembership membership{state, {navigator, incoming, operations, groupSettings, history, home}};
    TextSender texts{state, {policy, groupSettings, history, connection, home, check}};
    MediaSender media{state, {policy, groupSettings, history, connection, home, check}};
    ServerNotices notices{state, policy, groupSettings, home, texts};
    MessageActions actions{state, operations, groupSettings};
    FriendActions friends{state, navigator, peerSettings, home};
    ForwardTracker forwards{state, home};
    Broadcaster broadcaster{context, home};
    CallSession calls;

    PacketRouter router{state, {incoming, history, operations, membership, notices}};
    // Last, so it is destroyed first, while the members its timers call are still there.
    SessionLifecycle lifecycle{state, {connection, home, history, navigator}};
};

} // namespace quorvia
