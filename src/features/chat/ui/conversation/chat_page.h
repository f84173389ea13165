#pragma once

#include "features/chat/domain/conversation/chat.h"
#include "features/chat/domain/message/message.h"
#include "features/chat/ui/actions/message_menus.h"
#include "features/chat/ui/conversation/chat_header_actions.h"
#include "features/chat/ui/conversation/group_mute_gate.h"
#include "features/chat/ui/conversation/message_selection.h"
#include "features/chat/ui/conversation/visibility_reporter.h"
#include "shared/components/kit/navigation/page.h"

#include <memory>
#include <optional>
#include <span>

namespace quorvia {

class ChatController;
class Composer;
class GroupNoticeTicker;
class HistoryView;

/// The conversation that the controller has open, embedded or pushed. A page serves one `activeChatGeneration`, and
/// closes that conversation when it ends.
class ChatPage final : public ui::Page {
public:
    explicit ChatPage(ChatController& controller);

    [[nodiscard]] ChatController& controller() const { return _controller; }
    /// The conversation that the page was made for, if one was open.
    [[nodiscard]] const std::optional<KivChat>& openedChat() const { return _openedChat; }
    [[nodiscard]] HistoryView& history() const { return *_history; }

    // For the pages that the title bar opens, when they return.

    /// Closes the page when its group has been left, dissolved or removed meanwhile.
    void checkRetiredGroup();
    /// The group's settings may have changed: the notice line reads the notice again.
    void refreshGroupNotice();
    /// After the friend was deleted: in a narrow window the chat goes too.
    void closeAfterFriendDeleted();

    /// The title bar's buttons for these actions, each shown while the open conversation offers it.
    [[nodiscard]] ui::Items headerButtons(std::span<const ChatHeaderAction> actions);

private:
    void opened() override;
    void sync() override;
    void keyPressEvent(QKeyEvent* event) override;

    [[nodiscard]] QWidget* _title();
    [[nodiscard]] QWidget* _banners();
    [[nodiscard]] QWidget* _historyArea();
    [[nodiscard]] QWidget* _emptyHistoryState();
    [[nodiscard]] QWidget* _selectionBar();
    [[nodiscard]] bool _isRetired() const;
    [[nodiscard]] qsizetype _selectedCount() const;
    void _escape();
    void _tap(const KivMessage& message);

    ChatController& _controller;
    const std::optional<KivChat> _openedChat;
    const int _openedChatGeneration;
    GroupMuteGate _gate;
    MessageSelection _selection;
    MessageMenus _actions;
    HistoryView* _history;
    Composer* _composer;
    std::unique_ptr<VisibilityReporter> _visibility;
    GroupNoticeTicker* _notice = nullptr;
};

} // namespace quorvia
