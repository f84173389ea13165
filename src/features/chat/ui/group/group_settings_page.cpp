/*
 * Builds the settings screen of one group in the chosen view and carries out what its entries
 * start. The constructor makes the gate, the model and the action parts, builds the body over them
 * and starts the first load. Sub-screens are pushed and awaited, and their result decides whether
 * this screen closes, reloads or stays as it is. Leaving and dissolving share one path: ask the
 * user, hold the gate, call the controller, then close with true.
 */
#include "features/chat/ui/group/group_settings_page.h"

#include "core/diagnostics/kiv_operation_log.h"
#include "features/chat/data/controller/chat_controller.h"
#include "features/chat/ui/group/batch_group_import_page.h"
#include "features/chat/ui/group/group_action_gate.h"
#include "features/chat/ui/group/group_invite_candidates_page.h"
#include "features/chat/ui/group/group_join_applications_page.h"
#include "features/chat/ui/group/group_member_list.h"
#include "features/chat/ui/group/group_permission_actions.h"
#include "features/chat/ui/group/group_profile_actions.h"
#include "features/chat/ui/group/group_settings_model.h"
#include "features/navigation/screen_opener.h"
#include "shared/components/kit/kit.h"

namespace quorvia {

// The order matters: the model takes the gate, the action parts take both, and _membersView needs
// the member list to exist when it builds the body.
GroupSettingsPage::GroupSettingsPage(ChatController& controller, const KivChat& chat, GroupSettingsView view)
    : _controller(controller), _chat(chat), _view(view), _gate(new GroupActionGate(this)) {
    KivOperationLog::setPage(u"group_settings"_s);
    _model = new GroupSettingsModel(controller, chat, view, *_gate, this);
    _profile = new GroupProfileActions(*_model, *_gate, this);
    _permissions = new GroupPermissionActions(*_model, *_gate, this);
    watch(_model, &GroupSettingsModel::changed);
    watch(_gate, &GroupActionGate::changed);
    connect(this, &View::ended, _gate, &GroupActionGate::close);

    switch (view) {
    case GroupSettingsView::info:
        setTitle(u"群聊信息"_s);
        setBody(_infoView());
        break;
    case GroupSettingsView::members:
        setTitle(u"群成员"_s);
        // The callback closes this screen with true, which tells the screen below that a
        // conversation was opened.
        _memberList = new GroupMemberList(*_model, *_gate, this, [this] { pop(true); });
        watch(&controller, &ChatController::changed);
        setBody(_membersView());
        break;
    case GroupSettingsView::management:
        setTitle(u"群管理"_s);
        setBody(_managementView());
        break;
    }
    if (view != GroupSettingsView::members) {
        setBackground(ui::color::kCanvas);
    }
    // Started once the signals are connected and the body stands, so the outcome finds listeners;
    // until then the body shows the seeded state.
    _model->load();
}

GroupSettingsPage::~GroupSettingsPage() = default;

void GroupSettingsPage::opened() {
    // The member list tells friends by the directory.
    _controller.ensureHomeDirectoryLoaded();
}

void GroupSettingsPage::sync() {
    // Only the members view has a list; in the other two the pointer stays null.
    if (_memberList) {
        _memberList->sync();
    }
}

QString GroupSettingsPage::_statusText() const {
    // A message from an action or a load goes before the standing in the group: with the gate
    // empty and the group dissolved, this gives 本群已解散.
    return _gate->statusText().value_or(_model->accessText());
}

bool GroupSettingsPage::_busy() const {
    return _gate->isBusy();
}

Task<> GroupSettingsPage::_openMembers() {
    // Checked here as well because the tile in the management view opens the list without a
    // condition of its own.
    if (!_model->isActiveMember() || !_model->canViewMembers()) {
        co_return;
    }
    const std::optional<bool> openedChat =
        co_await ui::push<bool>(this, new GroupSettingsPage(_controller, _chat, GroupSettingsView::members));
    // True means the user went on to a conversation, so this screen closes too and passes the
    // result down. Otherwise members may have changed, and this model, separate from the pushed
    // screen's, has to load again.
    if (openedChat.value_or(false)) {
        pop(true);
    } else {
        _model->load();
    }
}

Task<> GroupSettingsPage::_openManagement() {
    if (!_model->isActiveMember() || !_model->canManage()) {
        co_return;
    }
    co_await ui::push<bool>(this, new GroupSettingsPage(_controller, _chat, GroupSettingsView::management));
    // The management screen has its own model, so a new name or switch reaches this one only
    // through a load.
    _model->load();
}

Task<> GroupSettingsPage::_openInvite() {
    // Missing info counts as no review.
    const bool reviewed = _model->info() && _model->info()->joinmode == GroupSwitch::kOn;
    const std::optional<bool> invited = co_await ui::push<bool>(
        this, new GroupInviteCandidatesPage(_controller, _model->groupid(), _model->canManage(), reviewed),
        u"group_invite_candidates"_s);
    // Nothing changed unless somebody was invited, so a plain return costs no request.
    if (invited.value_or(false)) {
        _model->load();
    }
}

Task<> GroupSettingsPage::_openReport() {
    co_await ScreenOpener::current().openChatReport(_controller, _chat);
}

Task<> GroupSettingsPage::_openJoinReview() {
    co_await ui::push(this, new GroupJoinApplicationsPage(_controller, _model->groupid()),
                      u"group_join_applications"_s);
    // Handling applications changes the badge, so the count alone is asked for here, not the whole
    // group.
    _model->loadPendingApplicationCount();
}

Task<> GroupSettingsPage::_openBatchImport() {
    if (!_model->canManage() || !_model->canBatchImport() || _model->groupid().isEmpty()) {
        co_return;
    }
    co_await ui::push(this, new BatchGroupImportPage(_controller, _model->groupid()), u"group_batch_account_import"_s);
    _model->load();
}

// Not a coroutine itself: a refusal hands back a task that is already done, otherwise the caller
// gets the shared path's task. The busy test spares the user a question that could not be followed
// by the action.
Task<> GroupSettingsPage::_leaveGroup() {
    if (!_model->mayLeave() || _busy()) {
        return Task<>::ready();
    }
    return _leaveOrDissolve(false);
}

Task<> GroupSettingsPage::_dissolveGroup() {
    if (!_model->mayDissolve() || _busy()) {
        return Task<>::ready();
    }
    return _leaveOrDissolve(true);
}

// The texts and the gate key depend on the flag; the steps are the same for both.
Task<> GroupSettingsPage::_leaveOrDissolve(bool dissolve) {
    const bool confirmed = co_await ui::confirm(
        this, dissolve ? ui::ConfirmOptions{.title = u"解散群聊"_s,
                                            .text = u"解散后所有成员都无法继续使用该群，确定解散吗？"_s,
                                            .confirm = u"确认解散"_s,
                                            .danger = true}
                       : ui::ConfirmOptions{.title = u"退出群聊"_s,
                                            .text = u"退出后将不再接收本群消息，确定退出吗？"_s,
                                            .confirm = u"确认退出"_s,
                                            .danger = true});
    if (!confirmed) {
        co_return;
    }
    // Another action may have started while the question was open, so the gate is asked again and
    // a taken one ends this quietly. The hold lives until the coroutine ends, and its key is what
    // makes the matching button show as busy.
    const auto hold = _gate->tryHold(dissolve ? u"dissolve"_s : u"leave"_s);
    if (!hold) {
        co_return;
    }
    try {
        const QString groupid = _model->groupid();
        co_await (dissolve ? _controller.dissolveGroup(groupid) : _controller.leaveGroup(groupid));
        pop(true);
    } catch (const std::exception& failure) {
        // The screen stays open after a failure, with the reason in the status line.
        _gate->setStatus(errorText(failure));
    }
}

} // namespace quorvia
