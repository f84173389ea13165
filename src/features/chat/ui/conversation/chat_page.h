#pragma once

#include "features/chat/domain/conversation/chat.h"
#include "features/chat/domain/message/message.h"
#include "features/chat/ui/conversation/group_mute_gate.h"
#include "features/chat/ui/conversation/visibility_reporter.h"
#include "shared/components/kit/navigation/page.h"

#include <memory>
#include <optional>

namespace quorvia {

class ChatController;
class Composer;
class HistoryView;

/// The conversation that the controller has open, embedded or pushed. A page serves one `activeChatGeneration`, and
/// closes that conversation when it ends.
class ChatPage final : public ui::Page {
public:
    explicit ChatPage(ChatController& controller);

private:
    void opened() override;
    void sync() override;
    void keyPressEvent(QKeyEvent* event) override;

    [[nodiscard]] QWidget* _banners();
    [[nodiscard]] QWidget* _historyArea();
    [[nodiscard]] QWidget* _emptyHistoryState();
    [[nodiscard]] bool _isRetired() const;
    void _showMessageMenu(const KivMessage& message, QPoint position);

    ChatController& _controller;
    const std::optional<KivChat> _openedChat;
    const int _openedChatGeneration;
    GroupMuteGate _gate;
    HistoryView* _history;
    Composer* _composer;
    std::unique_ptr<VisibilityReporter> _visibility;
};

} // namespace quorvia
