#pragma once

#include "features/chat/domain/directory/group.h"
#include "shared/components/kit/kit.h"

#include <QList>

namespace quorvia {

class ChatController;

/// Finds a group by its 8-digit number, opens it for a member and lets anybody else apply to join it.
class GroupSearchPage : public ui::Page {
public:
    /// `onOpenChat` runs once a found group's conversation is open and this page has closed.
    GroupSearchPage(ChatController& controller, ui::Action onOpenChat);

private:
    [[nodiscard]] QWidget* _buildResult(const KivGroup& group);
    Task<> _search();
    Task<> _apply(KivGroup group);
    Task<> _open(KivGroup group);

    ChatController& _controller;
    ui::Action _onOpenChat;
    ui::State<QList<KivGroup>> _results{this};
    ui::State<bool> _busy{this};
    ui::State<QString> _message{this};
    ui::TextField* _number;
    /// Raised by every search: Enter searches again while one runs, and only the newest may answer.
    int _searches = 0;
};

} // namespace quorvia
