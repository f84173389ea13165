/*
 * Holds helpers for the friend screens: avatar addresses, the curfew notice, the texts in place of
 * a list, and the step from a friend to the conversation.
 */
#include "features/friends/ui/friend_parts.h"

#include "features/chat/data/controller/chat_controller.h"

#include <utility>

namespace quorvia {

// A missing avatar is looked up as empty text, and a lookup without a result becomes empty text
// too.
QString avatarUrlOf(const ChatController& controller, const std::optional<QString>& avatar) {
    return controller.resourceUrl(avatar.value_or(QString())).value_or(QString());
}

QWidget* friendCurfewNotice(const ChatController& controller) {
    // Text and visibility are read from the controller on demand, so it must outlive the notice.
    const auto text = [&controller] {
        return controller.curfewState().notice + u"（每日 "_s + controller.curfewPeriodText() + u"）"_s;
    };
    return ui::shownWhile([&controller] { return controller.curfewState().active; },
                          ui::surface(ui::label(text, ui::type::kBody.bold().in(ui::color::kRedText)),
                                      {.fill = ui::color::kRedBand, .radius = 8, .padding = {16, 12}}));
}

QWidget* emptyListHint(ui::Text text, int spaceAbove) {
    return ui::padded({16, spaceAbove, 16, 32},
                      ui::label(std::move(text), ui::type::kSecondary, {.alignment = Qt::AlignHCenter}));
}

QWidget* retryTile(ui::Text title, ui::Text error, ui::Action onRetry) {
    return ui::tile({.title = std::move(title),
                     .subtitle = std::move(error),
                     .trailing = ui::icon("arrow-clockwise"_icon),
                     .onTap = std::move(onRetry),
                     .subtitleLines = 2});
}

// Contact and action are taken by value because the coroutine may outlast the row or page that
// started it. `onOpenChat` therefore still exists after pop() has closed the page.
Task<> leaveForChat(ui::Page* page, ChatController* controller, KivContact contact, ui::Action onOpenChat) {
    try {
        co_await controller->openContact(contact);
    } catch (const std::exception& failure) {
        // The page stays, and a tap tries again.
        ui::showMessage(page, errorText(failure));
        co_return;
    }
    page->pop();
    if (onOpenChat) {
        onOpenChat();
    }
}

} // namespace quorvia
