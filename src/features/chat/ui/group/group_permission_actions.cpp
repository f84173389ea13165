/*
 * Sends changes of the group's on/off settings and of two send frequencies, and shows each result
 * as a status text. The switches are rows of a table, and one method flips whichever row it is
 * given; the frequencies share one method in the same way. Both methods look at the gate first,
 * hold it under a key while the request runs, and write the new value into the model only once the
 * request has succeeded. A switch whose value the server already had leads to a reload instead.
 */
#include "features/chat/ui/group/group_permission_actions.h"

#include "core/diagnostics/traced_action.h"
#include "features/chat/data/chat_repository.h"
#include "features/chat/data/controller/chat_controller.h"
#include "features/chat/ui/group/group_action_gate.h"
#include "features/chat/ui/group/group_settings_model.h"
#include "shared/components/kit/kit.h"

namespace quorvia {
namespace {

/// The server's word that the value was already set.
bool isAlreadyCurrent(const QString& failure) {
    // The match is on the failure's wording alone, anywhere in the text. The English word is
    // compared in lower case, so "Duplicate request" counts too.
    return failure.contains(u"重复操作"_s) || failure.toLower().contains(u"duplicate"_s);
}

/// Tells the server, and logs how it ended also when the screen has closed by then.
Task<> sendSwitchChange(std::shared_ptr<ChatRepository> repository, TracedAction action, GroupPermissionSwitch setting,
                        QString groupid, int value, Json stateAfter) {
    try {
        // The parameters are copies in this coroutine's frame, so the callback in `setting` and
        // the shared repository last until the request ends.
        co_await setting.send(repository->groups(), groupid, value);
    } catch (const std::exception& failure) {
        // A value that was already set is logged as a result, not as a failure.
        if (isAlreadyCurrent(errorText(failure))) {
            action.finish({.result = u"already_current"_s});
        } else {
            action.fail(failure);
        }
        // Both cases are thrown on, since toggle must still choose between showing the text and
        // reloading.
        throw;
    }
    action.finish({.stateAfter = stateAfter});
}

/// Tells the server, and then an open chat of the group, also when the screen has closed by then.
Task<> sendFrequency(ChatController* controller, QString groupid, int value, bool sticker) {
    GroupApi& groups = controller->repository()->groups();
    if (sticker) {
        // The open chat is updated only after the await, so a request that throws leaves it with
        // its old frequency.
        co_await groups.updateGroupStickerFrequency(groupid, value);
        controller->updateActiveGroupStickerFrequency(groupid, value);
    } else {
        co_await groups.updateGroupMessageFrequency(groupid, value);
        controller->updateActiveGroupFrequency(groupid, value);
    }
}

} // namespace

const std::vector<GroupPermissionSwitch>& groupPermissionSwitches() {
    // Built once, on the first call. A row that leaves out `offValue` goes off with kOff, and one
    // without `turnedOn` shows `changed` in both directions.
    static const std::vector<GroupPermissionSwitch> switches{
        {.label = u"成员可邀请"_s,
         .key = u"apply"_s,
         .field = &KivGroupInfo::applyflag,
         .send = &GroupApi::modifyGroupApply,
         .changed = u"成员邀请权限已更新"_s},
        {.label = u"入群审核"_s,
         .key = u"review"_s,
         .field = &KivGroupInfo::joinmode,
         .send = &GroupApi::modifyGroupReview,
         .changed = u"入群审核已更新"_s},
        {.label = u"全员禁言"_s,
         .key = u"allMute"_s,
         .field = &KivGroupInfo::forbiddenflag,
         .send =
             [](GroupApi& api, QString id, int value) {
                 // This request takes a mode and an operation instead of a number, so the value is
                 // translated: kOn mutes everyone, any other value unmutes.
                 return api.setGroupForbidden(id,
                                              {.mode = GroupMute::Mode::everyone,
                                               .operation = value == GroupSwitch::kOn ? GroupMute::Operation::mute
                                                                                      : GroupMute::Operation::unmute});
             },
         .changed = u"已解除全员禁言"_s,
         .turnedOn = u"已开启全员禁言"_s},
        {.label = u"群内加好友"_s,
         .key = u"friendFlag"_s,
         .field = &KivGroupInfo::friendflag,
         .send = &GroupApi::modifyGroupFriendFlag,
         .changed = u"群内加好友权限已更新"_s},
        {.label = u"显示成员数"_s,
         .key = u"memberVisible"_s,
         .field = &KivGroupInfo::isOpenMemberNum,
         .send = &GroupApi::modifyGroupSwitch,
         .changed = u"成员展示权限已更新"_s},
        {.label = u"公告滚动"_s,
         .key = u"noticeRoll"_s,
         .field = &KivGroupInfo::noticeRoll,
         .offValue = 0,
         .send = &GroupApi::modifyGroupNoticeRoll,
         .changed = u"公告滚动设置已更新"_s},
    };
    return switches;
}

// toggle logs this before and after a change. The mute period is part of it although no switch in
// the table sets it.
Json groupSwitchState(const KivGroupInfo& info) {
    return Json::object({{"applyFlag", info.applyflag},
                         {"joinMode", info.joinmode},
                         {"allMuted", info.forbiddenflag},
                         {"friendFlag", info.friendflag},
                         {"memberVisible", info.isOpenMemberNum},
                         {"noticeRoll", info.noticeRoll},
                         {"mutePeriod", info.forbiddenperiodflag},
                         {"muteStartMinute", info.forbiddenstartminute},
                         {"muteEndMinute", info.forbiddenendminute}});
}

GroupPermissionActions::GroupPermissionActions(GroupSettingsModel& model, GroupActionGate& gate, ui::View* page)
    : GroupSettingsPart(page), _model(model), _gate(gate) {}

Task<> GroupPermissionActions::toggle(GroupPermissionSwitch setting) {
    if (!_model.info() || _gate.isBusy()) {
        co_return;
    }
    // A copy, because the model's info may be replaced while the request is awaited.
    const KivGroupInfo before = *_model.info();
    // Any value but kOn counts as off. For noticeRoll, 1 is therefore sent as 0, and 0 as 1.
    const bool wasOn = before.*setting.field == GroupSwitch::kOn;
    const int value = wasOn ? setting.offValue : GroupSwitch::kOn;
    KivGroupInfo after = before;
    after.*setting.field = value;
    const QString groupid = _model.groupid();
    const TracedAction action(u"group.setting."_s + setting.key, u"group"_s,
                              {.targetId = groupid, .stateBefore = groupSwitchState(before)});
    // The early isBusy check only saves work; this is what claims the gate. The local lasts to the
    // end of the method, so it also spans the reload below.
    const auto hold = _gate.tryHold(setting.key);
    if (!hold) {
        co_return;
    }
    // C++ allows no co_await inside a catch handler, so the text is carried out of it and the
    // reload happens below.
    QString failureText;
    try {
        co_await sendSwitchChange(_model.controller().repository(), action, setting, groupid, value,
                                  groupSwitchState(after));
        _model.setInfo(after);
        // Muting everyone shows `turnedOn` and unmuting shows `changed`; a row with an empty
        // `turnedOn` shows `changed` either way.
        _gate.setStatus(!wasOn && !setting.turnedOn.isEmpty() ? setting.turnedOn : setting.changed);
        co_return;
    } catch (const std::exception& failure) {
        failureText = errorText(failure);
    }
    if (!isAlreadyCurrent(failureText)) {
        _gate.setStatus(failureText);
        co_return;
    }
    // The server's value differed from the shown one, so the info is fetched again rather than
    // taken from `after`.
    co_await _model.load();
    _gate.setStatus(u"群设置已是最新状态"_s);
}

// The description is passed by value and stays in the frame of _pickFrequency while the dialog is
// open. Its `choices` is a reference, so that list must outlive the task.
Task<> GroupPermissionActions::pickMessageFrequency() {
    return _pickFrequency({.title = u"群成员发言频率"_s,
                           .busyKey = u"message-frequency"_s,
                           .doneText = u"发言频率已设置为"_s,
                           .choices = kGroupMessageFrequencies,
                           .label = groupMessageFrequencyText,
                           .field = &KivGroupInfo::msgFrequency,
                           .sticker = false});
}

Task<> GroupPermissionActions::pickStickerFrequency() {
    return _pickFrequency({.title = u"自定义表情发送频率"_s,
                           .busyKey = u"sticker-frequency"_s,
                           .doneText = u"表情频率已设置为"_s,
                           .choices = kGroupStickerFrequencies,
                           .label = groupStickerFrequencyText,
                           .field = &KivGroupInfo::stickerFrequency,
                           .sticker = true});
}

Task<> GroupPermissionActions::_pickFrequency(Frequency frequency) {
    if (!_model.canManage() || !_model.info() || _gate.isBusy()) {
        co_return;
    }
    // Reads as (*info).*field, as the unary star binds tighter than the member pointer.
    const int current = *_model.info().*frequency.field;
    ui::ChooseOptions options{.title = frequency.title};
    for (const int choice : frequency.choices) {
        options.entries.push_back({.title = frequency.label(choice)});
    }
    // A current value outside the choices gives -1 and no row is preselected. With choices 0, 5
    // and 10, a current 5 would select row 1 and a 7 none.
    if (const qsizetype index = frequency.choices.indexOf(current); index >= 0) {
        options.selected = int(index);
    }
    const std::optional<int> picked = co_await ui::choose(page(), options);
    // Entries were added in the order of `choices`, so the picked index fits both lists. Picking
    // the current value sends nothing.
    if (!picked || frequency.choices[*picked] == current) {
        co_return;
    }
    const int value = frequency.choices[*picked];
    // The gate is not held while the dialog is open, so another action may have taken it by now.
    const auto hold = _gate.tryHold(frequency.busyKey);
    if (!hold) {
        co_return;
    }
    try {
        co_await sendFrequency(&_model.controller(), _model.groupid(), value, frequency.sticker);
        // Read afresh after the request, so that changes made to the info since the dialog opened
        // are kept.
        KivGroupInfo next = *_model.info();
        next.*frequency.field = value;
        _model.setInfo(next);
        _gate.setStatus(frequency.doneText + frequency.label(value));
    } catch (const std::exception& failure) {
        _gate.setStatus(errorText(failure));
    }
}

} // namespace quorvia
