/*
 * Builds the profile tab: the user's card, then sections for crash reports, collections, the
 * account, the application and leaving. Most rows only open another page; signing out, opening a
 * window, clearing the cache and quitting are carried out here. Titles, dots and visibility are
 * mostly functions that read the shared application objects, and the page watches those objects to
 * keep the rows current. Signing out runs in a free coroutine, since the page may be destroyed
 * before it ends.
 */
#include "features/mine/ui/mine_page.h"

#include "core/config/app_version.h"
#include "core/diagnostics/kiv_operation_log.h"
#include "core/diagnostics/traced_action.h"
#include "core/platform/kiv_windows_desktop.h"
#include "features/auth/data/kiv_app_state.h"
#include "features/chat/data/controller/chat_controller.h"
#include "features/mine/ui/account/account_logout_page.h"
#include "features/mine/ui/account/account_security_page.h"
#include "features/mine/ui/devices/device_management_page.h"
#include "features/mine/ui/hub/brand_authorization_mine_tile.h"
#include "features/mine/ui/hub/info_pages.h"
#include "features/mine/ui/hub/mine_tile.h"
#include "features/mine/ui/hub/windows_crash_reports_mine_tile.h"
#include "features/mine/ui/own_user.h"
#include "features/mine/ui/permissions/phone_permissions_mine_tile.h"
#include "features/mine/ui/profile/profile_page.h"
#include "features/navigation/screen_opener.h"
#include "shared/components/image/kiv_media_image_provider.h"
#include "shared/components/image/kiv_safe_avatar.h"
#include "shared/components/screen_context.h"
#include "shared/components/update/app_update_prompter.h"

#include <QPointer>

namespace quorvia {

namespace {

/// Belongs to the application state, because signing out destroys the page that asked for it.
/// `onConfirmed` runs once the user has confirmed, before the sign-out starts.
Task<> confirmAndSignOut(KivAppState* appState, ScreenContext context, ui::ConfirmOptions question,
                         std::function<void()> onConfirmed) {
    // The trace starts before the question, so a cancelled sign-out is recorded too, with its own
    // result. The user's id is read here, while the user is still signed in.
    const TracedAction action(u"account.logout"_s, u"account"_s,
                              {.targetId = ownUser(*appState).userId, .page = u"mine"_s});
    const bool confirmed = co_await ui::confirm(context.widget(), std::move(question));
    if (confirmed) {
        // Must come before the sign-out, so that the entry that started it can be told apart as
        // soon as the state reports signing out.
        onConfirmed();
        co_await appState->logout();
    }
    action.finish({.result = confirmed ? u"success"_s : u"cancel"_s});
    // Writes the record out at once, rather than leaving it for later, now that the session may be
    // over.
    KivOperationLog::flushNow();
    // The page may have gone during the sign-out, so the context is asked before its widget is
    // used.
    if (confirmed && context.isOpen()) {
        ui::Navigator::of(context.widget())->popToFirst();
    }
}

/// Where an entry's chevron stands, its work shows while it runs.
QWidget* spinnerOrChevron(const std::function<bool()>& busy) {
    // The lambda keeps its own copy of the condition, as the parameter is a reference that ends
    // with this call. Exactly one of the two is shown at a time.
    return ui::row(
        {ui::shownWhile(busy, ui::spinner(16)),
         ui::shownWhile([busy] { return !busy(); }, ui::icon("chevron-right"_icon, 12, ui::color::kHintText))});
}

} // namespace

MinePage::MinePage(Inputs inputs) : _inputs(std::move(inputs)) {
    // The rows hold functions that read these three objects, such as the device dot, the account
    // cancelling entry and the update dot, so a change in any of them has to reach the page.
    watch(&_inputs.appState, &KivAppState::changed);
    watch(&_inputs.controller, &ChatController::changed);
    watch(&_inputs.updateService, &AppUpdateService::changed);

    auto* crashReports = new WindowsCrashReportsMineTile(_inputs.crashReportCount, _inputs.onCrashReportCountChanged);
    // The tile reads the owner's count in its `sync()`, so it has to follow the page whenever the
    // page is synced.
    crashReports->watch(this, &View::synced);

    setTitle(u"我的"_s);
    // The card is rebuilt when the window crosses between wide and narrow, because its sizes are
    // fixed while it is built. The other sections are built once.
    setBody(list({
        ui::rebuiltOn([this] { return isWindowWide(); }, [this] { return _userCard(); }),
        ui::section({crashReports}),
        _collectionEntries(),
        _accountEntries(),
        _applicationEntries(),
        _exitEntries(),
    }));
}

QWidget* MinePage::_userCard() {
    // A wide window gets the smaller card: radius 28 and name size 18, against 34 and 20 in a
    // narrow one.
    const bool wide = isWindowWide();
    KivAppState* state = &_inputs.appState;
    // Without an id the line is empty, so no bare "UID" is left standing. It is a function, as are
    // the name and the picture, so a change of user shows without a rebuild.
    const auto idLine = [state] {
        const QString id = ownUser(*state).userId;
        return id.isEmpty() ? QString() : u"UID "_s + id;
    };
    auto* avatar = new KivSafeAvatar(
        {.url = [state] { return ownAvatarUrl(*state); }, .radius = wide ? 28 : 34, .iconSize = wide ? 30 : 38});
    QWidget* words = ui::column(
        {ui::label([state] { return ownDisplayName(*state); }, ui::TextStyle{wide ? 18 : 20}.bold(), {.lines = 1}),
         ui::label(idLine, ui::type::kSecondary)},
        {.gap = 4});
    return ui::card(
        ui::row({avatar, ui::expanded(words), ui::icon("chevron-right"_icon, 12, ui::color::kHintText)}, {.gap = 16}),
        {.name = u"个人资料"_s, .onTap = [this] { _open(new ProfilePage(_inputs.appState, _inputs.controller)); }});
}

QWidget* MinePage::_collectionEntries() {
    // Static, so the lambda below can use it without a capture; the row and the page it opens show
    // the same icon.
    static constexpr ui::Icon kNotes = "journal-text"_icon;
    return ui::section({
        mineTile(
            {.icon = "bookmark"_icon, .title = u"收藏"_s, .onTap = [] { ScreenOpener::current().openFavorites(); }}),
        mineTile({.icon = kNotes,
                  .title = u"云笔记"_s,
                  .onTap = [this] { _open(new SimpleMinePage(u"云笔记"_s, kNotes, u"暂无云笔记"_s)); }}),
    });
}

QWidget* MinePage::_accountEntries() {
    // Switching accounts uses the general tile, because it needs a trailing spinner and an enabled
    // state that `mineTile()` does not offer. Its title and spinner follow this entry alone, but
    // it is disabled during a sign-out from anywhere. The brand tile adds itself later, if at all.
    return ui::section({
        mineTile({.icon = "shield-lock"_icon,
                  .title = u"账号安全"_s,
                  .subtitle = u"修改密码与安全验证"_s,
                  .onTap = [this] { _open(new AccountSecurityPage(_inputs.appState)); }}),
        new BrandAuthorizationMineTile(_inputs.appState),
        mineTile({.icon = "laptop"_icon,
                  .title = u"登录设备管理"_s,
                  .subtitle = u"查看在线设备、踢下线和管理设备信任"_s,
                  .attention = [this] { return _inputs.appState.hasDeviceAttention(); },
                  .onTap = [this] { _open(new DeviceManagementPage(_inputs.appState)); }}),
        ui::tile({.leading = markedIcon("arrow-left-right"_icon, false),
                  .title = [this] { return _isSigningOutFrom(true) ? u"正在切换账号"_s : u"切换账号"_s; },
                  .subtitle = u"退出当前账号并返回登录页"_s,
                  .trailing = spinnerOrChevron([this] { return _isSigningOutFrom(true); }),
                  .enabled = [this] { return !_inputs.appState.isSigningOut(); },
                  .onTap = [this] { _logout(true); }}),
        mineTile({.icon = "window-plus"_icon,
                  .title = u"新增账号窗口"_s,
                  .subtitle = u"保留当前账号，打开相互隔离的新窗口"_s,
                  .onTap = [this] { _openNewAccountWindow(); }}),
    });
}

QWidget* MinePage::_applicationEntries() {
    // The entry for cancelling the account is built in any case and shown only while the feature
    // flag is on, so a flag that arrives late still reveals it.
    return ui::section({
        new PhonePermissionsMineTile(_inputs.onPermissionAttentionChanged),
        mineTile({.icon = "file-earmark-lock"_icon,
                  .title = u"用户协议与隐私"_s,
                  .subtitle = u"用户协议、隐私政策和第三方 SDK 说明"_s,
                  .onTap = [this] { _open(new PrivacyAndTermsPage); }}),
        mineTile({.icon = "arrow-up-circle"_icon,
                  .title = u"检查更新"_s,
                  .subtitle = kProductName.toString() + u" Desktop · "_s + kAppVersionWithBuild.toString(),
                  .attention = [this] { return _inputs.updateService.hasUnseenUpdate(); },
                  .onTap = [this] { _inputs.updateService.checkAndPrompt(this, true); }}),
        mineTile({.icon = "eraser"_icon,
                  .title = u"清除缓存"_s,
                  .subtitle = u"清理当前图片内存缓存"_s,
                  .onTap = [this] { _clearCache(); }}),
        ui::shownWhile([this] { return _inputs.controller.featureFlags().isOpenAccountLogout; },
                       mineTile({.icon = "person-x"_icon,
                                 .title = u"注销账号"_s,
                                 .subtitle = u"注销前需要完成账号和短信验证"_s,
                                 .onTap = [this] { _open(new AccountLogoutPage(_inputs.appState)); }})),
    });
}

QWidget* MinePage::_exitEntries() {
    // False stands for the plain sign-out, so a running switch of accounts disables this row
    // without showing its spinner or its busy title.
    const auto signingOut = [this] { return _isSigningOutFrom(false); };
    return ui::section({
        ui::tile({.leading = markedIcon("box-arrow-right"_icon, false, ui::color::kWarning),
                  .title = [signingOut] { return signingOut() ? u"正在退出登录"_s : u"退出登录"_s; },
                  .trailing = ui::shownWhile(signingOut, ui::spinner(16)),
                  .chevron = false,
                  .tone = ui::Tone::Warning,
                  .enabled = [this] { return !_inputs.appState.isSigningOut(); },
                  .onTap = [this] { _logout(); }}),
        ui::tile({.leading = markedIcon("power"_icon, false, ui::color::kIcon),
                  .title = u"退出程序"_s,
                  .subtitle = u"完全关闭当前窗口；点关闭按钮只缩到托盘"_s,
                  .chevron = false,
                  .onTap = [this] { _exitApplication(); }}),
    });
}

void MinePage::_open(ui::Page* page) {
    ui::push(this, page);
}

bool MinePage::_isSigningOutFrom(bool switchAccountEntry) const {
    // The application state knows only that a sign-out runs, not who asked for it. After a
    // confirmed switch `_switchingAccount` is true, so the switch row shows progress and the plain
    // one does not.
    return _inputs.appState.isSigningOut() && _switchingAccount == switchAccountEntry;
}

// Both entries end in the same sign-out; the flag changes the wording of the question and which
// row shows the progress.
void MinePage::_logout(bool switchAccount) {
    // Remembered only once confirmed: a sign-out that starts elsewhere after a cancelled switch is no switch.
    confirmAndSignOut(&_inputs.appState, this,
                      {.title = switchAccount ? u"切换账号？"_s : u"退出当前账号？"_s,
                       .text = switchAccount ? u"当前账号会安全退出并返回登录页，聊天记录不会被删除。"_s
                                             : u"退出后需要重新登录，聊天记录不会被删除。"_s,
                       .confirm = u"确认退出"_s},
                      [page = QPointer(this), switchAccount] {
                          // The page may be destroyed while the question is open; the pointer is
                          // then null and there is no row left to mark.
                          if (page) {
                              page->_switchingAccount = switchAccount;
                          }
                      });
}

Task<> MinePage::_openNewAccountWindow() {
    try {
        // This window and its account stay as they are; success and failure are both told by a
        // message here.
        co_await KivWindowsDesktop::openNewAccountWindow();
        ui::showMessage(this, u"已打开新的独立账号窗口"_s);
    } catch (const std::exception& failure) {
        ui::showMessage(this, u"打开新账号窗口失败："_s + errorText(failure));
    }
}

Task<> MinePage::_exitApplication() {
    // Asked first, because quitting stops the messages of this window, while closing it only sends
    // it to the tray.
    if (co_await ui::confirm(this, {.title = u"退出程序？"_s,
                                    .text = u"退出后当前窗口将不再接收消息；账号登录信息会保留。"_s,
                                    .confirm = u"退出程序"_s})) {
        co_await KivWindowsDesktop::exitApplication();
    }
}

void MinePage::_clearCache() {
    // Clears the image cache in one direct call, so the message can follow at once without a
    // question or a busy state.
    KivMediaImageProvider::clearCache();
    ui::showMessage(this, u"图片缓存已清理，聊天记录不会删除"_s);
}

} // namespace quorvia
