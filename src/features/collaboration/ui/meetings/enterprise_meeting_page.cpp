/*
 * Lists the enterprise's meetings, as organiser or as invited member, and runs what can be done
 * with each. The constructor builds a body that follows the loader and the mode, then starts the
 * first load. Changing the mode, creating a meeting, saving minutes and cancelling all end in the
 * same reload, so the cards show what the server answers and are not patched here. One shared flag
 * lets a single change run at a time. The right to create comes from the caller, while the right
 * to change a meeting is worked out per card from the organiser's uid.
 */
#include "features/collaboration/ui/meetings/enterprise_meeting_page.h"

#include "features/chat/data/controller/chat_controller.h"
#include "features/collaboration/domain/collaboration_values.h"
#include "features/collaboration/ui/common/attachments.h"
#include "features/collaboration/ui/common/module_guide.h"
#include "features/collaboration/ui/meetings/meeting_form_page.h"
#include "features/meeting/ui/internal_meeting_page.h"

namespace quorvia {
namespace {

constexpr int kListWidth = 760;
const QString kCreateRefusal = u"只有企业管理员且后台已开启会议权限，才能发起会议"_s;

// Cancelled is tested first, so such a meeting keeps the danger tone whatever ended() says.
ui::Tone statusTone(const EnterpriseMeeting& meeting) {
    if (meeting.status == MeetingStatus::cancelled) {
        return ui::Tone::Danger;
    }
    return meeting.ended() ? ui::Tone::Neutral : ui::Tone::Accent;
}

} // namespace

EnterpriseMeetingPage::EnterpriseMeetingPage(CollaborationRepository repository, ChatController& controller,
                                             bool canCreateMeeting)
    : _repository(std::move(repository)),
      _controller(controller),
      _canCreateMeeting(canCreateMeeting),
      _mode(this, canCreateMeeting ? MeetingListMode::organized : MeetingListMode::invited) {
    // Someone who may create starts on the meetings they organise. Others start on their
    // invitations, since they would find little under the first tab.
    setBackground(ui::color::kCanvas);
    setTitle(u"企业会议"_s);
    setActions({collaborationGuideButton(this, CollaborationModule::meeting)});
    if (_canCreateMeeting) {
        setFloatingButton(ui::floatingButton(u"创建会议"_s, [this] { _create(); }, {.icon = "plus-lg"_icon}));
    }
    setBody(_body());
    _load();
}

void EnterpriseMeetingPage::opened() {
    showCollaborationGuideOnFirstVisit(this, CollaborationModule::meeting);
}

// The test for an empty id matters: without it, a missing user id would match a meeting that has
// no organiser uid and show the organiser's buttons.
bool EnterpriseMeetingPage::_organises(const EnterpriseMeeting& meeting) const {
    const QString own = _controller.currentUserId();
    return !own.isEmpty() && meeting.organizerUid == own;
}

QWidget* EnterpriseMeetingPage::_permissionNotice() const {
    if (_canCreateMeeting) {
        return ui::named(u"会议发起权限已开启"_s,
                         ui::banner({.tone = ui::Tone::Accent,
                                     .icon = "shield-check"_icon,
                                     .text = u"您是企业管理员，且后台已开启会议权限，可以发起会议。"_s}));
    }
    return ui::named(
        u"会议发起权限说明"_s,
        ui::banner({.tone = ui::Tone::Amber,
                    .icon = "info-circle"_icon,
                    .text = u"普通成员只能查看和参加受邀会议。只有企业管理员且后台已开启会议权限，才能发起会议。"_s}));
}

QWidget* EnterpriseMeetingPage::_body() {
    // Read anew on each evaluation, so the views below follow the loader without being rebuilt by
    // hand.
    const auto empty = [this] { return _meetings.items().isEmpty(); };
    const auto refresh = [this] { return _load(); };
    QWidget* cards =
        ui::each([this] { return _meetings.items(); },
                 [this](const EnterpriseMeeting& meeting) { return _card(meeting); }, ui::column({}, {.gap = 10}));
    // Serves both an empty list and a failed load. The error's text replaces the title, and the
    // hint below is blanked so that it does not contradict it.
    QWidget* emptyView = ui::stateView({
        .icon = [this] { return _meetings.error() ? "cloud-slash"_icon : "camera-video"_icon; },
        .title =
            [this] {
                if (_meetings.error()) {
                    return *_meetings.error();
                }
                return _canCreateMeeting ? u"暂无会议安排"_s : u"暂无受邀会议"_s;
            },
        .subtitle =
            [this] {
                if (_meetings.error()) {
                    return QString();
                }
                return _canCreateMeeting ? u"点击右下角“创建会议”即可发起"_s : u"普通成员不能自行发起会议"_s;
            },
    });
    // The order decides: the loading view needs an empty list, so a refresh leaves the cards in
    // place. The empty view is scrollable too, so that a failed or empty load can be refreshed
    // from there.
    QWidget* content = ui::firstOf({
        {[this, empty] { return _meetings.loading() && empty(); }, ui::loadingView()},
        {empty, ui::scroll(emptyView, {.onRefresh = refresh})},
        {true, ui::scroll(ui::widthCap(ui::padded({16, 0, 16, 88}, cards), kListWidth), {.onRefresh = refresh})},
    });
    QWidget* header = ui::widthCap(
        ui::column({ui::segmented<MeetingListMode>({.options =
                                                        ui::Options<MeetingListMode>{
                                                            {MeetingListMode::organized, u"我发起的"_s},
                                                            {MeetingListMode::invited, u"我参与的"_s},
                                                        },
                                                    .value = _mode,
                                                    .onChanged = [this](MeetingListMode mode) { _setMode(mode); },
                                                    .wide = true}),
                    _permissionNotice()},
                   {.gap = 12, .padding = {16, 12, 16, 12}}),
        kListWidth);
    return ui::column({header, ui::expanded(content)}, {.gap = 0});
}

// Builds one card for the meeting as it was loaded. Each button's handler holds its own copy of
// the meeting, so it does not point into a list that a reload replaces.
QWidget* EnterpriseMeetingPage::_card(const EnterpriseMeeting& meeting) {
    const bool organiser = _organises(meeting);
    const bool cancelled = meeting.status == MeetingStatus::cancelled;
    ui::Items lines{
        ui::row({ui::expanded(ui::label(meeting.title, ui::type::kHeading, {.lines = 1})),
                 ui::tag(meeting.statusLabel(), statusTone(meeting))}),
        ui::label(collaborationDisplayTime(meeting.startAt) + u" 至 "_s + collaborationDisplayTime(meeting.endAt),
                  ui::type::kSecondary),
        ui::label(u"会议号 "_s + meeting.meetingNumber + u" · 发起人 "_s +
                      (meeting.organizerNick.isEmpty() ? meeting.organizerUid : meeting.organizerNick),
                  ui::type::kSecondary),
    };
    if (!meeting.description.isEmpty()) {
        lines.push_back(ui::label(meeting.description));
    }
    if (meeting.linkedTaskId) {
        lines.push_back(ui::label(u"关联任务 "_s + QString::number(*meeting.linkedTaskId), ui::type::kSecondary));
    }
    if (!meeting.minutesContent.isEmpty()) {
        lines.push_back(ui::divider());
        lines.push_back(ui::label(u"会议纪要："_s + meeting.minutesContent));
    }
    ui::Items actions;
    // Only cancelling takes this button away; an ended meeting still has it.
    if (!cancelled) {
        actions.push_back(ui::filledButton(u"进入会议"_s, [this, meeting] { _enter(meeting); },
                                           {.icon = "camera-video"_icon, .size = ui::Size::Small}));
    }
    // The flag belongs to the page, so while one meeting changes, these buttons are off on every
    // card.
    const auto idle = [this] { return !_changing(); };
    if (organiser) {
        actions.push_back(ui::outlinedButton(u"填写纪要"_s, [this, meeting] { _writeMinutes(meeting); },
                                             {.icon = "journal-text"_icon, .enabled = idle, .size = ui::Size::Small}));
    }
    actions.push_back(ui::outlinedButton(u"会议资料"_s, [this, meeting] { _showMaterials(meeting); },
                                         {.icon = "paperclip"_icon, .size = ui::Size::Small}));
    // Cancelling needs all three: the user organises the meeting, it is not cancelled yet and it
    // has not ended. Minutes ask only for the organiser, and materials are open to everyone in the
    // list.
    if (organiser && !cancelled && !meeting.ended()) {
        actions.push_back(ui::outlinedButton(u"取消会议"_s, [this, meeting] { _cancel(meeting); },
                                             {.enabled = idle, .tone = ui::Tone::Danger, .size = ui::Size::Small}));
    }
    lines.push_back(ui::flow(actions, {.gap = 8}));
    return ui::card(ui::column(lines, {.gap = 8}));
}

Task<> EnterpriseMeetingPage::_load() {
    // The request is made with the mode of this moment. When loads overlap, the loader applies
    // only the newest, so a slow reply for the former tab cannot replace the current one's.
    co_await _meetings.load(_repository.meetings(_mode()));
}

void EnterpriseMeetingPage::_setMode(MeetingListMode mode) {
    // Set before the load, which reads the mode to build its request.
    _mode = mode;
    _load();
}

Task<> EnterpriseMeetingPage::_create() {
    // Keeps the rule in the method itself, whoever calls it, besides leaving out the button.
    if (!_canCreateMeeting) {
        ui::showMessage(this, kCreateRefusal);
        co_return;
    }
    // Only an explicit true reloads. A form that closes without a result leaves the list alone.
    if (co_await ui::push<bool>(this, new MeetingFormPage(_repository, _controller), u"meeting_form"_s) == true) {
        co_await _load();
    }
}

// The meeting is taken by value, here and in the methods below, because the coroutine goes on
// after the card that started it may be gone.
Task<> EnterpriseMeetingPage::_enter(EnterpriseMeeting meeting) {
    co_await ui::push(this,
                      new InternalMeetingPage(_controller, {.initialMeetingNumber = meeting.meetingNumber,
                                                            .isOrganizer = _organises(meeting),
                                                            .canCreateMeeting = _canCreateMeeting}),
                      u"internal_meeting"_s);
}

Task<> EnterpriseMeetingPage::_writeMinutes(EnterpriseMeeting meeting) {
    const std::optional<QString> minutes = co_await ui::prompt(
        this, {.title = u"会议纪要"_s,
               .field = {.text = meeting.minutesContent, .minLines = 5, .maxLines = 10, .maxLength = 10000},
               .confirm = u"保存"_s});
    // The flag is tested after the prompt, since another change may have begun while it was open.
    // Only a cancelled prompt gives none; an emptied text is still saved.
    if (!minutes || _changing()) {
        co_return;
    }
    const auto changing = _changing.raise();
    try {
        co_await _repository.updateMeetingMinutes(meeting.id, *minutes);
        // Inside the flag's scope, so the buttons stay off until the reload has ended.
        co_await _load();
    } catch (const std::exception& failure) {
        ui::showMessage(this, errorText(failure));
    }
}

Task<> EnterpriseMeetingPage::_showMaterials(EnterpriseMeeting meeting) {
    const qint64 id = meeting.id;
    // The sheet's functions get copies of the repository and the id, so they need nothing from
    // this page.
    const CollaborationRepository repository = _repository;
    co_await showCollaborationAttachmentSheet(
        this, {.title = u"会议资料"_s,
               .uploadAllowed = _organises(meeting),
               .list = [repository, id] { return repository.meetingAttachments(id); },
               .upload = [repository, id](AttachmentFile file) { return repository.uploadMeetingAttachment(id, file); },
               .download = [repository](qint64 attachment) { return repository.downloadAttachment(attachment); }});
}

Task<> EnterpriseMeetingPage::_cancel(EnterpriseMeeting meeting) {
    // No suspension lies between this test and raising the flag, so a second tap cannot send a
    // second request.
    if (_changing()) {
        co_return;
    }
    const auto changing = _changing.raise();
    try {
        co_await _repository.cancelMeeting(meeting.id);
        co_await _load();
    } catch (const std::exception& failure) {
        ui::showMessage(this, errorText(failure));
    }
}

} // namespace quorvia
