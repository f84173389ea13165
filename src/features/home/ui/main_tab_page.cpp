#include "features/home/ui/main_tab_page.h"

#include "core/diagnostics/kiv_operation_log.h"
#include "core/platform/kiv_windows_desktop.h"
#include "features/chat/ui/broadcast/mass_send_page.h"
#include "features/chat/ui/call/call_overlay.h"
#include "features/chat/ui/conversation/chat_page.h"
#include "features/collaboration/ui/collaboration_page.h"
#include "features/friends/ui/directory/friend_list_page.h"
#include "features/home/ui/rail_button.h"
#include "features/mine/ui/mine_page.h"
#include "features/mine/ui/my_qr_code_page.h"
#include "features/navigation/screen_opener.h"
#include "features/sessions/ui/session_list_page.h"
#include "shared/components/diagnostics/archive_export.h"
#include "shared/components/image/kiv_safe_avatar.h"

namespace quorvia {
namespace {

constexpr int kWideWindow = 1280;
constexpr int kWideList = 380;
constexpr int kNarrowList = 330;

QWidget* emptyConversation() {
    return ui::surface(ui::stateView({.icon = "chat-square-text"_icon,
                                      .title = u"选择一个会话开始沟通"_s,
                                      .subtitle = u"当前企业线路会自动保持稳定连接，异常时再切换备用中转"_s}),
                       {.fill = ui::color::kCanvas});
}

} // namespace

MainTabPage::MainTabPage(KivAppState& appState) : _appState(appState), _session(appState, this) {
    watch(&_session.controller(), &ChatController::changed);
    watch(&_session.updateService(), &AppUpdateService::changed);
    watch(&appState, &KivAppState::changed);
    watch(&_marks, &AttentionMarks::changed);
    connect(this, &View::ended, &_tray, &TraySync::end);
    connect(this, &View::ended, &_session, &HomeSession::dispose);

    // The conversations and the other tabs each start afresh when the user comes back to them.
    const ui::Condition inConversations = _isSelected(Tab::sessions);
    QWidget* content = ui::rebuiltOn(
        inConversations, [this, inConversations] { return inConversations() ? _conversations() : _otherTabs(); });
    _frame = ui::row({_rail(), ui::verticalDivider(), ui::expanded(content)}, {.gap = 0, .align = ui::Align::Fill});
    setBody(_frame);
    _callOverlay = new KivCallOverlay(_session.controller(), {.clearsTitleBars = true});
    connect(this, &View::ended, this, [this] {
        if (_callOverlay) {
            ui::retire(_callOverlay);
        }
    });
}

MainTabPage::~MainTabPage() {
    // The pages go before the controller that they read.
    delete _callOverlay;
    delete _frame;
}

void MainTabPage::opened() {
    // A call comes first, whatever page the user has opened.
    if (ui::Navigator* navigator = ui::Navigator::of(this); navigator && _callOverlay) {
        navigator->addOverlay({_callOverlay});
    }
}

QWidget* MainTabPage::_rail() {
    ChatController& controller = _session.controller();
    const auto entry = [this](Tab tab, RailButtonOptions options) {
        options.selected = _isSelected(tab);
        options.onTap = [this, tab] { _selectDesktopTab(tab); };
        return new RailButton(std::move(options));
    };
    const auto crashes = [this] { return _marks.crashReportCount(); };
    return ui::sized(
        {.width = RailButton::kSize.width()},
        ui::column(
            {
                _brand(),
                entry(Tab::sessions, {.label = u"沟通"_s,
                                      .icon = "chat-dots"_icon,
                                      .selectedIcon = "chat-dots-fill"_icon,
                                      .badge = [&controller] { return clampToInt(controller.totalUnread()); }}),
                entry(Tab::friends, {.label = u"联系人"_s,
                                     .icon = "people"_icon,
                                     .selectedIcon = "people-fill"_icon,
                                     .badge = [&controller] { return clampToInt(controller.friendApplyCount()); }}),
                entry(Tab::massSend,
                      {.label = u"群发"_s, .icon = "megaphone"_icon, .selectedIcon = "megaphone-fill"_icon}),
                entry(Tab::collaboration,
                      {.label = u"协作"_s, .icon = "briefcase"_icon, .selectedIcon = "briefcase-fill"_icon}),
                entry(Tab::mine, {.label = u"我的"_s,
                                  .icon = "person"_icon,
                                  .selectedIcon = "person-fill"_icon,
                                  .badge = crashes,
                                  .dot = [this] { return _hasMineAttention(); }}),
                ui::spacer(),
                new RailButton(
                    {.label = u"报错包"_s,
                     .icon = "bug"_icon,
                     .color = [crashes] { return crashes() > 0 ? ui::color::kOrangeText : ui::color::kAccentText; },
                     .badge = crashes,
                     .onTap = [this] { _downloadWindowsCrashReports(); }}),
                ui::divider(),
                ui::withToolTip(u"打开新的 PC 端"_s,
                                new RailButton({.label = u"新开 PC"_s,
                                                .icon = "window-plus"_icon,
                                                .onTap = [this] { _openDesktopAccountWindow(); }})),
            },
            {.gap = 0}));
}

QWidget* MainTabPage::_brand() {
    const ChatController& controller = _session.controller();
    const QString hint = u"点击查看我的二维码和 UID"_s;
    const auto avatar = [&controller] {
        return controller.resourceUrl(controller.currentUserAvatar().value_or(QString())).value_or(QString());
    };
    const auto name = [&controller] {
        return controller.currentUserName().isEmpty() ? u"我的二维码"_s : controller.currentUserName();
    };
    QWidget* content = ui::column({new KivSafeAvatar({.url = avatar, .radius = 22}),
                                   ui::label(name, ui::type::kCaption.in(ui::color::kText).bold(), {.lines = 1})},
                                  {.gap = 4, .padding = {0, 4}, .align = ui::Align::Center});
    return ui::padded({5, 10, 5, 14}, ui::withToolTip(hint, ui::tappable(hint, content, {.onTap = [this] {
                                                                             showMyQrCode(this, _session.controller());
                                                                         }})));
}

QWidget* MainTabPage::_conversations() {
    auto* list = new SessionListPage(_session.controller());
    ui::bindValue(list, ui::Value<int>([this] { return window()->width() >= kWideWindow ? kWideList : kNarrowList; }),
                  &QWidget::setFixedWidth);
    ChatController& controller = _session.controller();
    const auto openGeneration = [&controller] {
        return controller.activeChat() ? std::optional(controller.activeChatGeneration()) : std::nullopt;
    };
    QWidget* pane = ui::rebuiltOn(openGeneration, [&controller]() -> QWidget* {
        return controller.activeChat() ? new ChatPage(controller) : emptyConversation();
    });
    return ui::row({list, ui::verticalDivider(), ui::expanded(pane)}, {.gap = 0, .align = ui::Align::Fill});
}

QWidget* MainTabPage::_otherTabs() {
    const ui::Condition inFriends = _isSelected(Tab::friends);
    ChatController& controller = _session.controller();
    const auto showChat = [this] { _selectDesktopTab(Tab::sessions); };
    auto* friends = new FriendListPage(
        controller, {.onOpenChat = showChat,
                     .onMassSend = [&controller] { ScreenOpener::current().openMassSend(controller); },
                     .onCreateGroup = [&controller] { ScreenOpener::current().openCreateGroup(controller); },
                     .active = inFriends()});
    const ui::Condition inMassSend = _isSelected(Tab::massSend);
    auto* massSend = new MassSendPage(controller, {.embedded = true, .active = inMassSend()});
    auto* mine = new MinePage({
        .appState = _appState,
        .controller = _session.controller(),
        .updateService = _session.updateService(),
        .onPermissionAttentionChanged = [this](bool attention) { _marks.setPermissionAttention(attention); },
        .crashReportCount = [this] { return _marks.crashReportCount(); },
        .onCrashReportCountChanged = [this](int count) { _marks.setCrashReportCount(count); },
    });
    mine->watch(&_marks, &AttentionMarks::changed);
    const ui::Condition inCollaboration = _isSelected(Tab::collaboration);
    auto* collaboration = new CollaborationPage(_appState, _session.controller());
    collaboration->setActive(inCollaboration());

    QWidget* tabs =
        ui::firstOf({{inFriends, friends}, {inMassSend, massSend}, {inCollaboration, collaboration}, {true, mine}});
    ui::onSync(tabs, [friends, inFriends] { friends->setActive(inFriends()); });
    ui::onSync(tabs, [massSend, inMassSend] { massSend->setActive(inMassSend()); });
    ui::onSync(tabs, [collaboration, inCollaboration] { collaboration->setActive(inCollaboration()); });
    return tabs;
}

ui::Condition MainTabPage::_isSelected(Tab tab) const {
    return [this, tab] { return _tab() == tab; };
}

bool MainTabPage::_hasMineAttention() {
    return _appState.hasDeviceAttention() || _session.updateService().hasUnseenUpdate() || _marks.permissionAttention();
}

void MainTabPage::_selectDesktopTab(Tab tab) {
    static const QHash<Tab, QString> kPageNames{{Tab::sessions, u"sessions"_s},
                                                {Tab::friends, u"friends"_s},
                                                {Tab::massSend, u"mass_send"_s},
                                                {Tab::collaboration, u"collaboration"_s},
                                                {Tab::mine, u"mine"_s}};
    KivOperationLog::beginAction(
        u"home.switch_tab"_s, u"tab"_s,
        {.targetId = kPageNames[tab], .stateBefore = Json::object({{"index", qToUnderlying(_tab())}})});
    _tab = tab;
    KivOperationLog::setPage(kPageNames[tab]);
    _session.controller().loadClientSwitches();
    if (tab == Tab::mine) {
        _marks.refreshPermissionAttention();
    }
}

Task<> MainTabPage::_downloadWindowsCrashReports() {
    const QList<KivNativeCrashArtifact> artifacts = co_await KivOperationLog::unexportedNativeCrashArtifacts();
    try {
        if (artifacts.isEmpty()) {
            ui::showMessage(this, u"当前窗口没有待下载报错包"_s);
        } else if (const auto exported = co_await chooseAndExportCrashBundle(this, artifacts)) {
            ui::showMessage(this, u"已下载 %1 个报错包内容，请发送给维护者"_s.arg(exported->markerCount));
        }
    } catch (const std::exception&) {
        ui::showMessage(this, u"报错包下载失败，请重新选择保存位置"_s);
    }
    co_await _marks.refreshCrashReportCount();
}

Task<> MainTabPage::_openDesktopAccountWindow() {
    try {
        co_await KivWindowsDesktop::openNewAccountWindow();
        ui::showMessage(this, u"已打开新的独立 PC 窗口"_s);
    } catch (const std::exception& failure) {
        ui::showMessage(this, u"打开新的 PC 窗口失败："_s + errorText(failure));
    }
}

void MainTabPage::resizeEvent(QResizeEvent*) {
    requestSync();
}

} // namespace quorvia
