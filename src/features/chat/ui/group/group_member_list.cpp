/*
 * Builds the member section of the group settings: a searchable list whose rows open a chat or a
 * friend request and, for those entitled, a menu for role, mute and removal. sync() passes the
 * model's members through the filter and hands the matching positions to the painted list. A
 * changing action takes the shared gate, asks the server and then edits the model's members
 * through _updateMembers(); the next sync() shows the result. Outcomes are told in the gate's
 * status line, which is all that openMember() uses of the gate.
 */
#include "features/chat/ui/group/group_member_list.h"

#include "base/error_hook.h"
#include "core/diagnostics/traced_action.h"
#include "features/chat/data/chat_repository.h"
#include "features/chat/data/controller/chat_controller.h"
#include "features/chat/ui/actions/group_member_mute_dialog.h"
#include "features/chat/ui/group/group_action_gate.h"
#include "features/chat/ui/group/group_settings_model.h"
#include "features/navigation/screen_opener.h"
#include "shared/components/image/kiv_safe_avatar.h"
#include "shared/components/kit/kit.h"

#include <QCursor>

namespace quorvia {
namespace {

// Holds the 36 wide menu button and the icon beside it, which starts 66 from the right edge; see
// _layOutRow().
constexpr int kTrailingWidth = 76;
/// A member's `forbiddenFlag`.
constexpr int kTimedMute = 1;
constexpr int kNotMuted = 2;
constexpr int kPermanentMute = 3;

// Gives an empty text both for a member without an avatar and for an avatar that the controller
// cannot resolve.
QString avatarUrlOf(const ChatController& controller, const std::optional<QString>& avatar) {
    return avatar ? controller.resourceUrl(*avatar).value_or(QString()) : QString();
}

/// What a mute request sends, and what the member looks like once the server took it.
struct MuteStep {
    GroupMute request;
    int forbiddenFlag;
    // In seconds; 0 for a permanent mute and for none.
    qint64 muteDuration;
    QString doneText;
};

// The member's present state decides the direction: for a muted member the choice is ignored and
// the step lifts the mute. For others the choice must be set, because whatever is not oneHour ends
// in the permanent mute at the bottom.
MuteStep muteStepFor(const KivGroupMember& member, std::optional<GroupMemberMuteChoice> choice) {
    if (member.muted) {
        // Lifting names the kind of mute in force: flag 3 lifts a permanent one, any other flag a
        // timed one.
        const bool permanent = member.forbiddenFlag == kPermanentMute;
        return {.request = {.mode = permanent ? GroupMute::Mode::permanent : GroupMute::Mode::timed,
                            .operation = GroupMute::Operation::unmute,
                            .uid = member.uid},
                .forbiddenFlag = kNotMuted,
                .muteDuration = 0,
                .doneText = u"已解除成员禁言"_s};
    }
    if (choice == GroupMemberMuteChoice::oneHour) {
        return {.request = {.mode = GroupMute::Mode::timed,
                            .operation = GroupMute::Operation::mute,
                            .uid = member.uid,
                            .durationSeconds = kGroupMemberMuteHourSeconds},
                .forbiddenFlag = kTimedMute,
                .muteDuration = kGroupMemberMuteHourSeconds,
                .doneText = u"已禁言成员 1 小时"_s};
    }
    return {.request = {.mode = GroupMute::Mode::permanent, .operation = GroupMute::Operation::mute, .uid = member.uid},
            .forbiddenFlag = kPermanentMute,
            .muteDuration = 0,
            .doneText = u"已永久禁言成员（仍可查看群消息）"_s};
}

} // namespace

// Only builds the widgets and loads nothing itself; the model is asked to load when the user
// refreshes the list.
GroupMemberList::GroupMemberList(GroupSettingsModel& model, GroupActionGate& gate, ui::View* page,
                                 std::function<void()> onOpenedChat)
    : GroupSettingsPart(page), _model(model), _gate(gate), _onOpenedChat(std::move(onOpenedChat)) {
    _search = ui::searchField({.hint = u"搜索群成员"_s});
    _list = ui::paintedList(
        {.name = u"群成员列表"_s, .rowHeight = 64, .maxWidth = ui::kFormWidth, .scroll = {.onRefresh = [this] {
                                                                                   return _model.load();
                                                                               }}});
    QWidget* title =
        ui::row({ui::label(u"群成员"_s, ui::type::kHeading), ui::spacer(),
                 ui::label([this] { return QString::number(_model.memberCount()) + u"人"_s; }, ui::type::kSecondary)});
    // The order matters: loading comes before the empty view, which would otherwise show before
    // the members arrive. The empty view depends on the filtered rows, so it also appears when a
    // search matches nobody.
    QWidget* list = ui::firstOf({
        {[this] { return _model.loading(); }, ui::padded(48, ui::loadingView())},
        {[this] { return _shown.empty(); }, ui::stateView({.icon = "people"_icon, .title = u"暂无群成员"_s})},
        {true, _list},
    });
    _section =
        ui::column({ui::widthCap(ui::column({title, _search}, {.padding = {16, 8}})), ui::expanded(list)}, {.gap = 0});
}

// An owner gets a menu for managers and plain members, a manager only for plain members. Nobody
// gets one for the owner or for themselves, and canManage() has to hold in each case.
bool GroupMemberList::hasMenuFor(const KivGroupMember& member) const {
    const int own = _model.ownRole();
    return _model.canManage() && member.uid != _model.controller().currentUserId() &&
           member.role != GroupRole::kOwner && (own == GroupRole::kOwner || member.role == GroupRole::kMember);
}

void GroupMemberList::sync() {
    // What a row looks like follows the members, the directory and the gate; a search only picks rows.
    bool restyled = !_rowsBuilt || _rowsBusyKey != _gate.busyKey();
    // The filter gets the members only when their revision moved. The positions in _shown point
    // into the old list from then on, so restyled also forces a new match below, even with an
    // unchanged search text.
    if (_filteredRevision != _model.membersRevision()) {
        _filteredRevision = _model.membersRevision();
        _filter.setMembers(_model.members());
        restyled = true;
    }
    if (const quint64 revision = _model.controller().directoryRevision(); revision != _directoryRevision) {
        _directoryRevision = revision;
        // Kept as a set because _layOutRow() asks for each row whether the member is a contact;
        // walking the contact list per row would be slow in a large group.
        _contactUids.clear();
        for (const KivContact& contact : _model.controller().contacts()) {
            _contactUids.insert(contact.uid);
        }
        restyled = true;
    }
    bool picked = false;
    if (const QString search = _search->text(); restyled || search != _filteredSearch) {
        _filteredSearch = search;
        std::vector<qsizetype> shown = _filter.matching(search);
        // A key that keeps the same members, as most keys do in a long list, repaints nothing.
        picked = shown != _shown;
        _shown = std::move(shown);
    }
    // Nothing is written to the list unless the look or the choice of rows changed.
    if (!restyled && !picked) {
        return;
    }
    _rowsBusyKey = _gate.busyKey();
    _rowsBuilt = true;
    // All rows share this number as their stamp. A search alone leaves it as it is, so rows that
    // stay in the list keep their stamp; a new busy key, member list or directory raises it, say
    // from 5 to 6, and marks every row as changed.
    if (restyled) {
        ++_lookRevision;
    }
    // Rows hold a position in the filter's members, which change only together with them, so that ten thousand
    // of them cost no allocation each.
    const QList<KivGroupMember>& members = _filter.members();
    ui::ListRows rows;
    rows.reserve(_shown.size());
    for (const qsizetype index : _shown) {
        rows.push_back({.key = members[index].uid,
                        .layout = [this, index](ui::RowLayout& row) { _layOutRow(row, _filter.members()[index]); },
                        .stamp = ui::Stamp(_lookRevision)});
    }
    _list->setRows(std::move(rows));
}

void GroupMemberList::_layOutRow(ui::RowLayout& row, const KivGroupMember& member) {
    ChatController& controller = _model.controller();
    const bool self = member.uid == controller.currentUserId();
    const bool contact = _contactUids.contains(member.uid);
    // Whether a tap does anything: contacts can always be opened, strangers only while the group
    // allows adding friends. The user's own row never reacts.
    const bool opens = !self && (contact || _model.canAddMemberFriend());
    const QString tag = member.role == GroupRole::kOwner     ? u"群主"_s
                        : member.role == GroupRole::kManager ? u"管理员"_s
                                                             : QString();
    const QRect room =
        row.tile({.leading = avatarPainter({.url = avatarUrlOf(controller, member.avatar)}, row.repainter()),
                  .title = member.name,
                  .tag = tag,
                  .tagTone = member.role == GroupRole::kOwner ? ui::Tone::Amber : ui::Tone::Info,
                  .subtitle = member.muted ? u"禁言中"_s : QString(),
                  .trailingWidth = kTrailingWidth});
    // The rectangle that tile() leaves for trailing content gives the line on which button and
    // icon are centred: a button 36 high starts 18 above it, an icon 20 high starts 10 above.
    const int middle = room.center().y();
    if (hasMenuFor(member)) {
        const QRect button(room.right() - 36, middle - 18, 36, 36);
        // A busy gate leaves the button without an action. This is why sync() treats a changed
        // busy key as a change of look. The action copies the member, since the reference points
        // into the filter's list, which a later sync() can replace.
        row.iconButton(button, "three-dots"_icon, u"成员操作"_s,
                       _gate.isBusy() ? ui::Action() : ui::Action([this, member] { _showMenu(member); }));
    }
    if (opens) {
        // Placed as if the menu button were there even when it is not, so the icons line up across
        // rows. It ends 10 short of the button.
        row.icon(QRect(room.right() - 36 - 30, middle - 10, 20, 20), contact ? "chat-dots"_icon : "person-plus"_icon,
                 ui::color::kSecondaryText);
        row.setGestures({.onTap = [this, member] { openMember(member); }});
    }
    row.setDivider(72);
}

void GroupMemberList::_showMenu(const KivGroupMember& member) {
    // Only the owner may appoint or dismiss managers; a manager sees the menu without that entry.
    const bool owner = _model.ownRole() == GroupRole::kOwner;
    // Each entry copies the member, because it runs after this method has returned.
    ui::MenuItems items{
        {.text = member.role == GroupRole::kManager ? u"取消管理员"_s : u"设管理员"_s,
         .icon = "person-gear"_icon,
         .onChosen = [this, member] { toggleManager(member); },
         .shown = owner && (member.role == GroupRole::kMember || member.role == GroupRole::kManager)},
        {.text = member.muted ? u"解禁"_s : u"禁言…"_s,
         .icon = member.muted ? "mic"_icon : "mic-mute"_icon,
         .onChosen = [this, member] { toggleMute(member); }},
        {.text = u"移出"_s, .icon = "person-dash"_icon, .onChosen = [this, member] { kick(member); }, .danger = true},
    };
    // Opens at the pointer, so the row need not pass on where its button is.
    ui::showMenu(page(), QCursor::pos(), std::move(items));
}

void GroupMemberList::_updateMembers(const QString& uid,
                                     const std::function<void(QList<KivGroupMember>&, qsizetype)>& change) {
    // Starts from the model's members as they are now, after the request, and not from a list
    // taken before it; changes that came in meanwhile are kept.
    QList<KivGroupMember> members = _model.members();
    // Runs from the back so that the change may remove the entry at its index, as kick() does,
    // without shifting those still to be visited.
    for (qsizetype index = members.size() - 1; index >= 0; --index) {
        if (members[index].uid == uid) {
            change(members, index);
        }
    }
    _model.setMembers(std::move(members));
}

// Takes the member by value, like the other actions here, because a coroutine outlives the row or
// menu entry that started it.
Task<> GroupMemberList::toggleManager(KivGroupMember member) {
    if (_gate.isBusy()) {
        co_return;
    }
    const int role = member.role == GroupRole::kManager ? GroupRole::kMember : GroupRole::kManager;
    const QString groupid = _model.groupid();
    // Holds the gate until the coroutine ends, through the request and the status text. The key
    // names action and member, as in "role-42".
    const auto hold = _gate.tryHold(u"role-"_s + member.uid);
    if (!hold) {
        co_return;
    }
    try {
        GroupApi& groups = _model.controller().repository()->groups();
        co_await traced(
            TracedAction(u"group.member.toggle_manager"_s, u"group_member"_s,
                         {.targetId = member.uid,
                          .stateBefore = Json::object({{"role", member.role}}),
                          .details = Json::object({{"groupId", groupid}, {"nextRole", role}})}),
            [&] { return groups.updateGroupRole(groupid, member.uid, role); },
            [role] { return ActionFinish{.stateAfter = Json::object({{"role", role}})}; });
        // Reached only when the server accepted the change, since a failure throws past it; the
        // list never shows a role that was refused.
        _updateMembers(member.uid, [role](QList<KivGroupMember>& members, qsizetype index) {
            members[index] = members[index].copyWith({.role = role});
        });
        _gate.setStatus(role == GroupRole::kManager ? u"管理员已设置"_s : u"管理员已取消"_s);
    } catch (const std::exception& failure) {
        _gate.setStatus(errorText(failure));
    }
}

Task<> GroupMemberList::toggleMute(KivGroupMember member) {
    // Keeps the choice dialog from opening while another action runs. The gate itself is taken
    // only after the dialog, so an undecided user blocks nothing.
    if (_gate.isBusy()) {
        co_return;
    }
    // Stays empty when the mute is being lifted, which needs no question; muteStepFor() does not
    // look at it then.
    std::optional<GroupMemberMuteChoice> choice;
    if (!member.muted) {
        choice = co_await showGroupMemberMuteChoiceDialog(page());
        if (!choice) {
            co_return;
        }
    }
    // Fixes request, new flag, duration and message together, so that what the list shows later
    // matches what was sent.
    const MuteStep step = muteStepFor(member, choice);
    const QString groupid = _model.groupid();
    Json details = Json::object({{"groupId", groupid}});
    if (choice) {
        details.set("duration", groupMemberMuteChoiceName(*choice));
    }
    // Another action can have started while the dialog was open; then this one ends without
    // sending anything.
    const auto hold = _gate.tryHold(u"mute-"_s + member.uid);
    if (!hold) {
        co_return;
    }
    try {
        GroupApi& groups = _model.controller().repository()->groups();
        co_await traced(
            TracedAction(
                u"group.member.toggle_mute"_s, u"group_member"_s,
                {.targetId = member.uid, .stateBefore = Json::object({{"muted", member.muted}}), .details = details}),
            [&] { return groups.setGroupForbidden(groupid, step.request); },
            [muted = !member.muted] { return ActionFinish{.stateAfter = Json::object({{"muted", muted}})}; });
        _updateMembers(member.uid, [&step](QList<KivGroupMember>& members, qsizetype index) {
            members[index] = members[index].copyWith({.muted = !members[index].muted,
                                                      .forbiddenFlag = step.forbiddenFlag,
                                                      .muteDuration = step.muteDuration});
        });
        _gate.setStatus(step.doneText);
    } catch (const std::exception& failure) {
        _gate.setStatus(errorText(failure));
    }
}

Task<> GroupMemberList::kick(KivGroupMember member) {
    if (!co_await ui::confirm(page(), {.title = u"移出群聊"_s,
                                       .text = u"确定将 "_s + member.name + u" 移出群聊？"_s,
                                       .confirm = u"移出"_s,
                                       .danger = true})) {
        co_return;
    }
    // Taken after the confirmation, so the open question holds nothing back. If the gate is busy
    // by then, nobody is removed and no status is set.
    const auto hold = _gate.tryHold(u"kick-"_s + member.uid);
    if (!hold) {
        co_return;
    }
    const QString groupid = _model.groupid();
    try {
        GroupApi& groups = _model.controller().repository()->groups();
        co_await traced(
            TracedAction(u"group.member.kick"_s, u"group_member"_s,
                         {.targetId = member.uid, .details = Json::object({{"groupId", groupid}})}),
            [&] { return groups.kickGroupMember(groupid, {member.uid}); },
            [] { return ActionFinish{.stateAfter = Json::object({{"inGroup", false}})}; });
        _updateMembers(member.uid, [](QList<KivGroupMember>& members, qsizetype index) { members.removeAt(index); });
        _gate.setStatus(u"成员已移出群聊"_s);
    } catch (const std::exception& failure) {
        _gate.setStatus(errorText(failure));
    }
}

// A member who is a contact gets a chat, anyone else a friend request. The gate is never held, so
// this works while a changing action runs.
Task<> GroupMemberList::openMember(KivGroupMember member) {
    ChatController& controller = _model.controller();
    if (member.uid.isEmpty() || member.uid == controller.currentUserId()) {
        co_return;
    }
    for (const KivContact& contact : controller.contacts()) {
        if (contact.uid == member.uid) {
            try {
                co_await controller.openContact(contact);
                // Runs only when the chat did open; on failure the user stays here and reads the
                // reason in the status line.
                _onOpenedChat();
            } catch (const std::exception& failure) {
                _gate.setStatus(errorText(failure));
            }
            // Ends here whether or not the chat opened, so a contact never reaches the friend
            // request below.
            co_return;
        }
    }
    const KivContact contact{.uid = member.uid, .name = member.name, .avatar = member.avatar, .raw = member.raw};
    // Checked before the group's own rule, so where both forbid it the user is told about the
    // account restriction.
    if (!controller.canApplyFriendByPrivilege(contact)) {
        _gate.setStatus(u"普通账号添加好友已关闭，仅特权账号可以添加或被添加"_s);
        co_return;
    }
    // The row looked at this when it was laid out; it is read again here because the action runs
    // later, at the tap.
    if (!_model.canAddMemberFriend()) {
        _gate.setStatus(u"群内添加好友已关闭"_s);
        co_return;
    }
    const std::optional<KivFriendApplicationDraft> draft = co_await ScreenOpener::current().openFriendApplication(
        controller, {.name = member.name, .avatarUrl = avatarUrlOf(controller, member.avatar)});
    // No draft means that the user backed out, which leaves the status line as it was.
    if (!draft) {
        co_return;
    }
    try {
        // Sends the group's id along with the greeting and the remark, so the request says through
        // which group it was made.
        co_await controller.applyFriend(
            contact, {.greeting = draft->greeting, .remark = draft->remark, .groupid = _model.groupid()});
        _gate.setStatus(u"好友申请已发送"_s);
    } catch (const std::exception& failure) {
        _gate.setStatus(errorText(failure));
    }
}

} // namespace quorvia
