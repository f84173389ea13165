#pragma once

#include "shared/components/kit/kit.h"

#include <QSet>

namespace quorvia {

class ChatController;

/// Starts a group with ticked friends and an optional name, and gives its place to the new group's chat.
class CreateGroupPage : public ui::Page {
public:
    explicit CreateGroupPage(ChatController& controller);

protected:
    void sync() override;

private:
    [[nodiscard]] QWidget* _buildFriends();
    [[nodiscard]] QWidget* _buildBottomBar();
    [[nodiscard]] ui::ListRows _rows();
    void _toggle(const QString& uid);
    Task<> _create();

    ChatController& _controller;
    ui::State<QString> _query{this};
    ui::State<QSet<QString>> _selected{this};
    ui::State<bool> _creating{this};
    ui::TextField* _search;
    ui::PaintedList* _list;
    ui::Stamp _listed;
};

} // namespace quorvia
