#pragma once

#include "shared/components/kit/kit.h"

#include <QSet>

namespace quorvia {

class ChatController;

/// Starts a group with ticked friends and an optional name, and closes once its conversation is open.
class CreateGroupPage : public ui::Page {
public:
    /// `onOpenChat` runs once the new group's conversation is open and this page has closed.
    CreateGroupPage(ChatController& controller, ui::Action onOpenChat);

protected:
    void sync() override;

private:
    [[nodiscard]] QWidget* _buildFriends();
    [[nodiscard]] QWidget* _buildBottomBar();
    [[nodiscard]] ui::ListRows _rows();
    void _toggle(const QString& uid);
    Task<> _create();

    ChatController& _controller;
    ui::Action _onOpenChat;
    ui::State<QString> _query{this};
    ui::State<QSet<QString>> _selected{this};
    ui::State<bool> _creating{this};
    ui::TextField* _search;
    ui::PaintedList* _list;
    ui::Stamp _listed;
};

} // namespace quorvia
