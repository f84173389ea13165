/*
 * Hands collaborators the session context, the error banner and the shared state objects as one
 * constructor argument, and gives each service the same references as protected members.
 */
#pragma once

#include "features/chat/data/controller/session/error_banner.h"
#include "features/chat/data/controller/state/client_switches.h"
#include "features/chat/data/controller/state/conversation_list.h"
#include "features/chat/data/controller/state/open_conversation.h"
#include "features/chat/data/controller/state/store_write_behind.h"

namespace quorvia {

/// The state that most collaborators read and change.
struct ChatState {
    // References only: the objects must outlive each service that is built from them.
    SessionContext& context;
    ErrorBanner& banner;
    ClientSwitches& switches;
    StoreWriteBehind& writeBehind;
    OpenConversation& open;
    ConversationList& list;
};

/// A collaborator that works on that state.
class ChatService : public Collaborator {
protected:
    // The service's own members bind to the objects that `state` refers to, not to `state` itself,
    // which may be a temporary.
    explicit ChatService(const ChatState& state)
        : Collaborator(state.context),
          _banner(state.banner),
          _switches(state.switches),
          _writeBehind(state.writeBehind),
          _open(state.open),
          _list(state.list) {}

    ErrorBanner& _banner;
    ClientSwitches& _switches;
    StoreWriteBehind& _writeBehind;
    OpenConversation& _open;
    ConversationList& _list;
};

} // namespace quorvia
