/*
 * Shows the enterprise, a grid of tools that the feature flags switch on, and the dashboard's
 * counts on their cards. _load fetches the dashboard and the enterprise details and is the one
 * place that sets the loading line and the failure strip; loadDashboard renews only the counts,
 * quietly, after a change in a tool's page. The grid is driven by the static table in _toolTable:
 * flags and window width decide which cards are built, while their texts and badges read
 * _dashboard through lambdas. A tap goes through _openTool to the page's own opening method.
 */
#include "features/collaboration/ui/collaboration_page.h"

#include "base/error_hook.h"
#include "base/text.h"
#include "core/diagnostics/kiv_operation_log.h"
#include "core/network/api_client.h"
#include "features/auth/data/kiv_app_state.h"
#include "features/chat/data/controller/chat_controller.h"
#include "features/collaboration/ui/approvals/approval_center_page.h"
#include "features/collaboration/ui/common/module_guide.h"
#include "features/collaboration/ui/meetings/enterprise_meeting_page.h"
#include "features/collaboration/ui/notices/collaboration_notice_page.h"
#include "features/collaboration/ui/schedules/shared_schedule_page.h"
#include "features/collaboration/ui/search/collaboration_search_page.h"
#include "features/collaboration/ui/tasks/task_center_page.h"
#include "features/navigation/screen_opener.h"
#include "shared/components/image/kiv_safe_avatar.h"

#include <QPointer>

#include <chrono>

namespace quorvia {
namespace {

// From this window width on the grid has four columns instead of two. The content itself grows no
// wider than kWideContent.
constexpr int kWideWindow = 900;
constexpr int kWideContent = 920;
constexpr int kLogo = 52;
constexpr auto kSwitchedOffTime = std::chrono::seconds(4);

QString countText(qint64 count, const QString& unit) {
    return QString::number(count) + unit;
}

} // namespace

// Gives an empty string both for a blank reference and for one that the client cannot turn into an
// address, so callers have a single case of "no logo" to handle.
QString enterpriseLogoAddress(const ApiClient& api, const QString& logoUrl) {
    const QString reference = trim(logoUrl);
    return reference.isEmpty() ? QString() : api.resourceUrl(reference).value_or(QString());
}

/// One card of the tool grid.
struct CollaborationPage::Tool {
    // A pointer to the member, not its value: the static table can name the flag once, and each
    // look at it reads the controller's current flags.
    bool FeatureFlags::* flag;
    CollaborationModule module;
    QString title;
    // Plain function pointers, so the lambdas in the table cannot capture anything; whatever they
    // show must come from the dashboard passed in.
    QString (*subtitle)(const CollaborationDashboard&);
    qint64 (*badge)(const CollaborationDashboard&);
    /// Checks the switch again at the tap.
    bool rechecked;
    /// A card without it cannot be tapped.
    void (CollaborationPage::*open)();
};

CollaborationPage::CollaborationPage(KivAppState& appState, ChatController& controller)
    : _appState(appState), _controller(controller), _repository(appState.repository().apiClient()) {
    watch(&appState, &KivAppState::changed);
    watch(&controller, &ChatController::changed);
    setTitle(u"协作"_s);
    setActions({
        ui::iconButton("search"_icon, u"全局搜索"_s,
                       [this] { ui::push(this, new CollaborationSearchPage(_repository)); }),
        ui::iconButton("bell"_icon, u"协作通知"_s,
                       [this] { ui::push(this, new CollaborationNoticePage(_repository)); }),
        ui::iconButton("arrow-clockwise"_icon, u"刷新"_s, [this] { _load(); },
                       {.enabled = [this] { return !_loading(); }}),
    });
    QWidget* content = ui::column(
        {
            _enterpriseCard(),
            _failureStrip(),
            ui::heading(u"企业工具"_s),
            _tools(),
            ui::shownWhile(_loading, ui::progressLine()),
        },
        {.gap = 16, .padding = 16});
    setBackground(ui::color::kCanvas);
    setBody(ui::scroll(ui::widthCap(content, kWideContent), {.onRefresh = [this] { return _load(); }}));
    // Started last, when the widgets that show its progress and failure are in place.
    _load();
}

void CollaborationPage::setActive(bool active) {
    _active = active;
    requestSync();
}

// The page reports itself to the operation log only while it is the active one, visible and not
// covered by another page. Being active alone is not enough, because a pushed page may lie on top.
void CollaborationPage::sync() {
    if (_active && isVisible() && !isCovered()) {
        KivOperationLog::setPage(u"collaboration"_s);
    }
}

void CollaborationPage::resizeEvent(QResizeEvent* event) {
    Page::resizeEvent(event);
    // The width that _isWide reads belongs to the window and is not a State, so the resize itself
    // has to ask for a sync; the column count of the tool grid depends on it.
    requestSync();
}

bool CollaborationPage::_isWide() const {
    return window() && window()->width() >= kWideWindow;
}

QWidget* CollaborationPage::_enterpriseCard() {
    const auto enterprise = [this] { return _appState.enterprise(); };
    const auto logo = [this, enterprise] {
        return enterprise() ? enterpriseLogoAddress(*_appState.repository().apiClient(), enterprise()->logoUrl)
                            : QString();
    };
    QWidget* texts = ui::column(
        {
            ui::caption(u"企业信息"_s),
            ui::label([enterprise] { return enterprise() ? enterprise()->displayName() : u"暂无企业信息"_s; },
                      ui::type::kRowTitle, {.lines = 1}),
            ui::label(
                [enterprise] { return enterprise() ? enterprise()->displayDescription() : u"点击刷新企业资料"_s; },
                ui::type::kSecondary, {.lines = 2}),
        },
        {.gap = 4});
    QWidget* edit = ui::iconButton("pencil-square"_icon, u"编辑企业信息"_s, [this] { _editEnterprise(); },
                                   {.enabled = [enterprise] { return enterprise().has_value(); }});
    // The first entry whose condition holds is shown: the edit button for those who may manage,
    // otherwise the plain arrow.
    QWidget* trailing = ui::firstOf({{[this] { return _dashboard().canManage; }, edit},
                                     {true, ui::icon("chevron-right"_icon, 16, ui::color::kHintText)}});
    QWidget* row = ui::row(
        {new KivSafeAvatar({.url = logo, .radius = kLogo / 2, .icon = "building"_icon}), ui::expanded(texts), trailing},
        {.gap = 12});
    return ui::card(row, {.name = u"企业信息"_s, .onTap = [enterprise] {
                              if (enterprise()) {
                                  ScreenOpener::current().openEnterpriseInfo();
                              }
                          }});
}

QWidget* CollaborationPage::_failureStrip() {
    return ui::shownWhile([this] { return _error().has_value(); },
                          ui::banner({.tone = ui::Tone::Warning,
                                      .icon = "info-circle"_icon,
                                      .title = u"企业工具暂时无法同步"_s,
                                      .text = [this] { return _error().value_or(QString()); },
                                      .trailing = ui::textButton(u"重试"_s, [this] { _load(); })}));
}

QWidget* CollaborationPage::_tools() {
    // The key holds the column count first and then the table indexes of the tools switched on. A
    // wide window with only approvals and meetings on gives {4, 2, 3}. Changed counts on the
    // dashboard leave the key alone, so they do not rebuild the cards.
    const auto key = [this] {
        QList<int> shown{_isWide() ? 4 : 2};
        for (int index = 0; index < int(_toolTable().size()); ++index) {
            if (_controller.featureFlags().*_toolTable()[index].flag) {
                shown.append(index);
            }
        }
        return shown;
    };
    return ui::rebuiltOn(key, [this, key] {
        const QList<int> shown = key();
        ui::Items cards;
        // Starts at 1 because entry 0 is the column count.
        for (qsizetype index = 1; index < shown.size(); ++index) {
            cards.push_back(_toolCard(_toolTable()[shown[index]]));
        }
        return ui::grid(cards, {.columns = shown.first(), .gap = 12});
    });
}

// The lambdas below keep a reference to `tool`. That holds because it is an element of the static
// table, which outlives the widgets; a temporary Tool must not be passed here.
QWidget* CollaborationPage::_toolCard(const Tool& tool) {
    const CollaborationModuleLook look = collaborationModuleLook(tool.module);
    QWidget* plate =
        ui::layers({{.widget = ui::iconPlate(look.icon, look.tone, 44)},
                    {.widget = ui::badge([this, &tool] { return int(qMin<qint64>(tool.badge(_dashboard()), 100)); }),
                     .alignment = Qt::AlignTop | Qt::AlignRight}});
    QWidget* content = ui::column(
        {
            ui::row({plate, ui::spacer(), ui::icon("arrow-right"_icon, 16, ui::color::kHintText)}),
            ui::label(tool.title, ui::type::kRowTitle, {.lines = 1}),
            ui::label([this, &tool] { return tool.subtitle(_dashboard()); }, ui::type::kSecondary, {.lines = 1}),
        },
        {.gap = 8});
    ui::Action open;
    if (tool.open) {
        open = [this, &tool] { _openTool(tool); };
    }
    return ui::card(content, {.name = tool.title, .onTap = open});
}

void CollaborationPage::_openTool(const Tool& tool) {
    // The flag may have gone off between the building of the card and the tap. Entries with
    // `rechecked` false, such as meetings, open without this second look.
    if (tool.rechecked && !(_controller.featureFlags().*tool.flag)) {
        ui::showMessage(this, u"该企业工具当前未开启"_s, kSwitchedOffTime);
        return;
    }
    (this->*tool.open)();
}

void CollaborationPage::_openTasks() {
    // The permissions are those of the dashboard at the moment of opening; a later reload does not
    // reach the options already handed over.
    ui::push(this, new TaskCenterPage(_repository, _controller,
                                      {.canManage = _dashboard().canManage,
                                       .canCreateTask = _dashboard().canCreateTask,
                                       .onChanged = [page = QPointer(this)] {
                                           if (page) {
                                               page->loadDashboard();
                                           }
                                       }}));
}

std::function<void()> CollaborationPage::_dashboardRefresh() {
    // The callback is handed to another page and may run after this one is gone. QPointer turns
    // null then, where a captured `this` would dangle.
    return [page = QPointer(this)] {
        if (page) {
            page->loadDashboard();
        }
    };
}

void CollaborationPage::_openSchedules() {
    ui::push(this, new SharedSchedulePage(_repository, _controller, _dashboard().canManage, _dashboardRefresh()));
}

void CollaborationPage::_openApprovals() {
    ui::push(this, new ApprovalCenterPage(_repository, _controller, _dashboardRefresh()));
}

void CollaborationPage::_openMeetings() {
    // Takes no refresh callback, so nothing done there reloads the dashboard through this page.
    ui::push(this, new EnterpriseMeetingPage(_repository, _controller, _dashboard().canCreateMeeting));
}

Task<> CollaborationPage::_load() {
    _loading = true;
    _error = std::nullopt;
    // Both requests run one after the other, the second even if the first failed. Only one failure
    // is shown, and the dashboard's takes precedence: if both fail, the enterprise error is
    // dropped. It is published at the end, together with the end of loading.
    std::optional<QString> failure;
    try {
        _dashboard = co_await _repository.dashboard();
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    try {
        co_await _appState.refreshEnterpriseInfo();
    } catch (const std::exception& error) {
        if (!failure) {
            failure = errorText(error);
        }
    }
    _loading = false;
    _error = failure;
}

Task<> CollaborationPage::loadDashboard() {
    try {
        // The assignment happens only after a successful answer, so a failure cannot leave a
        // half-changed dashboard. Neither _loading nor _error is touched.
        _dashboard = co_await _repository.dashboard();
    } catch (const std::exception&) {
        // The counts stay as they were; the next full load shows any failure.
    }
}

Task<> CollaborationPage::_editEnterprise() {
    co_await ScreenOpener::current().openEnterpriseEditor();
    // Loads again however the editor was closed, since its result is not looked at.
    co_await _load();
}

const std::array<CollaborationPage::Tool, 4>& CollaborationPage::_toolTable() {
    using Dashboard = CollaborationDashboard;
    // Built once, at the first call, and then shared by all instances of the page. The order here
    // is the order of the cards, and the positions are the indexes in the grid's key. The array
    // size must follow the number of entries: a size too large would compile and leave entries
    // with null pointers, which the grid would dereference.
    static const std::array<CollaborationPage::Tool, 4> kTools{{
        {&FeatureFlags::isOpenEnterpriseTask, CollaborationModule::task, u"任务中心"_s,
         [](const Dashboard& board) {
             if (board.taskCount >= 1) {
                 return countText(board.taskCount, u"项待处理"_s);
             }
             return board.canCreateTask ? u"按全平台或部分好友发布"_s : u"查看发给我的任务并汇报"_s;
         },
         [](const Dashboard&) -> qint64 { return 0; }, true, &CollaborationPage::_openTasks},
        {&FeatureFlags::isOpenEnterpriseSchedule, CollaborationModule::schedule, u"共享日程"_s,
         [](const Dashboard& board) {
             return board.scheduleCount >= 1 ? u"今日"_s + countText(board.scheduleCount, u"项安排"_s)
                                             : u"共享安排与提醒时间"_s;
         },
         [](const Dashboard&) -> qint64 { return 0; }, true, &CollaborationPage::_openSchedules},
        {&FeatureFlags::isOpenEnterpriseApproval, CollaborationModule::approval, u"请假/报销审批"_s,
         [](const Dashboard& board) {
             // Reviews waiting for the user come before their own applications: with 3 to review
             // and 2 running the card says 3项待我审批, and only with none to review 2项审批中. The badge
             // counts the reviews alone.
             if (board.reviewCount >= 1) {
                 return countText(board.reviewCount, u"项待我审批"_s);
             }
             return board.myApprovalCount >= 1 ? countText(board.myApprovalCount, u"项审批中"_s) : u"在线提交与审核"_s;
         },
         [](const Dashboard& board) { return board.reviewCount; }, true, &CollaborationPage::_openApprovals},
        {&FeatureFlags::isOpenMeeting, CollaborationModule::meeting, u"企业内部会议"_s,
         [](const Dashboard& board) {
             return board.canCreateMeeting ? u"管理员已获授权，可发起会议"_s : u"普通成员仅可参加受邀会议"_s;
         },
         [](const Dashboard&) -> qint64 { return 0; }, false, &CollaborationPage::_openMeetings},
    }};
    return kTools;
}

} // namespace quorvia
