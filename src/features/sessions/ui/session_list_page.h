#pragma once

#include "features/chat/domain/chat_models.h"
#include "shared/components/kit/kit.h"

namespace quorvia {

class ChatController;
class SessionFilterBar;
class SystemNoticeCarousel;

/// The user's conversations under their filter and the enterprise's notices. A tap opens one in the controller.
class SessionListPage : public ui::Page {
public:
    explicit SessionListPage(ChatController& controller);

protected:
    void sync() override;

private:
    [[nodiscard]] QWidget* _states();
    [[nodiscard]] QWidget* _footer();
    [[nodiscard]] ui::MenuItems _addMenu();
    [[nodiscard]] ui::ListRows _rows();

    void _openSessionMenu(const KivChat& chat, QPoint position);
    Task<> _delete(KivChat chat);
    Task<> _showResult(Task<> change, QString success);

    ChatController& _controller;
    SessionFilterBar* _filterBar;
    SystemNoticeCarousel* _carousel;
    ui::PaintedList* _list;
    /// What the rows were made from.
    ui::Stamp _listed;
};

} // namespace quorvia
