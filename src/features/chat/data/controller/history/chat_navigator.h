#pragma once

#include "base/task.h"
#include "features/chat/data/controller/groups/send_policy.h"
#include "features/chat/data/controller/history/history_loader.h"

#include <optional>

namespace quorvia {

/// Opens and closes conversations, and follows whether the open one is on screen.
class ChatNavigator : public ChatService {
    Q_OBJECT

public:
    ChatNavigator(const ChatState& state, HistoryLoader& history, SendPolicy& policy)
        : ChatService(state), _history(history), _policy(policy) {}

    void openChat(KivChat chat);
    Task<KivChat> openGroup(KivGroup group);
    void closeChat(KivChat chat, std::optional<int> expectedGeneration = std::nullopt);

    void setVisible(const KivChat& chat, int generation, bool visible);
    void leaveForBackground();
    void restoreAfterResume();

signals:
    /// Before anything of the new conversation is in place.
    void opening();
    void peerChatOpened(const quorvia::KivChat& chat);

private:
    HistoryLoader& _history;
    SendPolicy& _policy;
    /// What the chat view last reported, which the background does not change.
    bool _requestedVisible = false;
};

} // namespace quorvia
