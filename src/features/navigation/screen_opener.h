#pragma once

#include "base/task.h"

#include <functional>

namespace quorvia {

class ChatController;
class KivChat;

/// How a screen opens one of another feature, which it may not include. The application implements it.
/// Each task ends when the screen has closed.
class ScreenOpener {
public:
    /// The newest opener that is alive. Throws `std::logic_error` when there is none.
    [[nodiscard]] static ScreenOpener& current();

    ScreenOpener(const ScreenOpener&) = delete;
    ScreenOpener& operator=(const ScreenOpener&) = delete;
    virtual ~ScreenOpener();

    virtual Task<> openUserAgreement() = 0;
    virtual Task<> openPrivacyPolicy() = 0;
    virtual Task<> openSdkDisclosure() = 0;
    virtual Task<> openBrandAccountBindings() = 0;
    virtual Task<> openFavorites() = 0;
    virtual Task<> openAddFriend(ChatController& controller) = 0;
    virtual Task<> openChatReport(ChatController& controller, const KivChat& chat) = 0;
    /// Answers true when the user left or dissolved the group, or opened a member's conversation.
    virtual Task<bool> openGroupSettings(ChatController& controller, const KivChat& chat) = 0;
    virtual Task<> openChatHistorySearch(ChatController& controller, const KivChat& chat) = 0;
    /// Once the group is made, its chat takes the screen's place, and back from there leads to the caller's screen.
    virtual Task<> openCreateGroup(ChatController& controller) = 0;
    /// `onOpenChat` runs once the found group's conversation is open and the screen has closed.
    virtual Task<> openGroupSearch(ChatController& controller, std::function<void()> onOpenChat) = 0;
    virtual Task<> openMassSend(ChatController& controller) = 0;
    virtual Task<> openEnterpriseInfo() = 0;
    virtual Task<> openEnterpriseEditor() = 0;

protected:
    ScreenOpener();

private:
    ScreenOpener* _previous;
};

} // namespace quorvia
