#pragma once

#include "features/navigation/screen_opener.h"

namespace quorvia::testing {

/// Opens nothing: each screen of another feature counts as closed at once. A test derives from it to note the
/// screens that it cares about, so that a new screen of the opener changes no test.
class NullScreenOpener : public ScreenOpener {
public:
    NullScreenOpener();
    ~NullScreenOpener() override;

    Task<> openUserAgreement() override;
    Task<> openPrivacyPolicy() override;
    Task<> openSdkDisclosure() override;
    Task<> openBrandAccountBindings() override;
    Task<> openFavorites() override;
    Task<> openAddFriend(ChatController& controller) override;
    Task<> openChatReport(ChatController& controller, const KivChat& chat) override;
    Task<bool> openGroupSettings(ChatController& controller, const KivChat& chat) override;
    Task<> openChatHistorySearch(ChatController& controller, const KivChat& chat) override;
    Task<> openCreateGroup(ChatController& controller) override;
    Task<> openGroupSearch(ChatController& controller, std::function<void()> onOpenChat) override;
    Task<> openMassSend(ChatController& controller) override;
    Task<> openEnterpriseInfo() override;
    Task<> openEnterpriseEditor() override;
};

} // namespace quorvia::testing
