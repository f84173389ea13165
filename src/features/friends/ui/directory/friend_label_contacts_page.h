#pragma once

#include "features/chat/domain/directory/contact.h"
#include "shared/components/kit/kit.h"

#include <QList>

namespace quorvia {

class ChatController;

/// The friends who carry one label, searched on the server.
class FriendLabelContactsPage : public ui::Page {
public:
    /// `onOpenChat` runs once a member's conversation is open and this page has closed.
    FriendLabelContactsPage(ChatController& controller, const KivFriendLabel& label, ui::Action onOpenChat);

protected:
    void sync() override;

private:
    [[nodiscard]] ui::TextField* _buildSearchField();
    [[nodiscard]] QWidget* _buildEmptyBlock();
    void _layOutRow(ui::RowLayout& row, const KivContact& contact);
    Task<> _loadFriends();

    ChatController& _controller;
    QString _labelId;
    ui::Action _onOpenChat;
    ui::State<QList<KivContact>> _friends;
    ui::State<bool> _loading{this};
    ui::State<QString> _error{this};
    int _newestQuery = 0;
    int _listedRevision = -1;
    ui::TextField* _search = nullptr;
    ui::PaintedList* _list = nullptr;
};

} // namespace quorvia
