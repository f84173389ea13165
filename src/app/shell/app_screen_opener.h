/*
 * Fulfils the features' ScreenOpener interface with the real pages, so that code holding the
 * interface can open a screen without including its page.
 */
#pragma once

#include "features/navigation/screen_opener.h"

namespace quorvia {

class KivAppState;

namespace ui {
class Navigator;
}

/// Knows the screens of every feature, and pushes them on the window's navigator.
class AppScreenOpener final : public ScreenOpener {
public:
    // Both are kept as references, so the navigator and the app state must outlive the opener.
    AppScreenOpener(ui::Navigator& navigator, KivAppState& appState) : _navigator(navigator), _appState(appState) {}

    Task<> openUserAgreement() override;
    Task<> openPrivacyPolicy() override;
    Task<> openSdkDisclosure() override;
    Task<> openBrandAccountBindings() override;
    Task<> openFavorites() override;
    Task<> openAddFriend(ChatController& controller) override;
    Task<> openChatReport(ChatController& controller, const KivChat& chat) override;
    // The one method with an answer: true when the page closed with true, and false for a page
    // closed with false or with no answer.
    Task<bool> openGroupSettings(ChatController& controller, const KivChat& chat) override;
    Task<> openChatHistorySearch(ChatController& controller, const KivChat& chat) override;
    Task<> openCreateGroup(ChatController& controller) override;
    Task<> openGroupSearch(ChatController& controller, std::function<void()> onOpenChat) override;
    Task<> openMassSend(ChatController& controller) override;
    Task<> openEnterpriseInfo() override;
    Task<> openEnterpriseEditor() override;

private:
    ui::Navigator& _navigator;
    KivAppState& _appState;
};

} // namespace quorvia
