#pragma once

#include "features/mine/ui/wide_list_page.h"

#include <functional>

namespace quorvia {

class AppUpdatePrompter;
class ChatController;
class KivAppState;

/// The profile tab: the signed-in user, the entries to the account's pages, and the ways out of the session.
class MinePage final : public WideListPage {
    Q_OBJECT

public:
    /// The page follows the three services by itself, and they outlive it. The callbacks are optional.
    struct Inputs {
        KivAppState& appState;
        ChatController& controller;
        AppUpdatePrompter& updateService;
        /// Told after every check whether a required permission is missing.
        std::function<void(bool)> onPermissionAttentionChanged;
        /// The crash reports that wait to be exported. Read again at every sync of the page.
        ui::Value<int> crashReportCount;
        std::function<void(int)> onCrashReportCountChanged;
    };

    explicit MinePage(Inputs inputs);

private:
    [[nodiscard]] QWidget* _userCard();
    [[nodiscard]] QWidget* _collectionEntries();
    [[nodiscard]] QWidget* _accountEntries();
    [[nodiscard]] QWidget* _applicationEntries();
    [[nodiscard]] QWidget* _exitEntries();

    void _open(ui::Page* page);
    /// A sign-out runs, and it was asked for by the entry to switch accounts or by the one to sign out.
    [[nodiscard]] bool _isSigningOutFrom(bool switchAccountEntry) const;
    void _logout(bool switchAccount = false);
    Task<> _openNewAccountWindow();
    Task<> _exitApplication();
    void _clearCache();

    Inputs _inputs;
    /// Which entry asked for the sign-out, which shows that it runs. One started elsewhere shows on "退出登录".
    bool _switchingAccount = false;
};

} // namespace quorvia
