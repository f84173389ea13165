/*
 * Lets the user change the group's avatar, name, introduction and notice. Each change asks or
 * reads the editor first, then holds the gate under its own key, sends the request and brings the
 * model up to date: name and introduction by a patch, the notice by a reload, the avatar by both.
 * The notice editor is filled by the model's signal, and two flags decide whether a fill may
 * replace what the user typed. Exceptions from the requests end as the gate's status text.
 */
#include "features/chat/ui/group/group_profile_actions.h"

#include "base/files.h"
#include "base/text.h"
#include "base/worker.h"
#include "core/diagnostics/traced_action.h"
#include "core/network/api_exception.h"
#include "core/permissions/kiv_permission_service.h"
#include "features/chat/data/chat_repository.h"
#include "features/chat/data/controller/chat_controller.h"
#include "features/chat/data/upload/media_uploader.h"
#include "features/chat/ui/group/group_action_gate.h"
#include "features/chat/ui/group/group_camera.h"
#include "features/chat/ui/group/group_settings_model.h"
#include "shared/components/kit/kit.h"

#include <QFileInfo>

namespace quorvia {
namespace {

constexpr ui::ImageRequest kAvatarImage{.maxWidth = 1024, .maxHeight = 1024, .quality = 80};

/// Reads and sends the picture. Not tied to the screen, so that its end is logged after the screen closed.
Task<QString> uploadGroupAvatar(std::shared_ptr<ChatRepository> repository, QString groupid, QString path) {
    // The file is read on a worker so that a large picture does not block the calling thread; the
    // lambda owns its copy of the path.
    const QByteArray bytes = co_await runOnWorker([path] { return readFile(path); });
    // Stops an upload without content; changeAvatar shows this text as the status.
    if (bytes.isEmpty()) {
        throw ApiException(u"群头像文件为空"_s);
    }
    co_return co_await repository->uploads().updateGroupAvatar(groupid, path, bytes, QFileInfo(path).fileName());
}

} // namespace

GroupProfileActions::GroupProfileActions(GroupSettingsModel& model, GroupActionGate& gate, ui::View* page)
    : GroupSettingsPart(page), _model(model), _gate(gate) {
    // The signal connected below reports later fills only, so a notice the model already holds is
    // taken over here.
    _filledNotice = model.info() ? model.info()->notice : QString();
    connect(&model, &GroupSettingsModel::noticeFilled, this, &GroupProfileActions::_fillNotice);
}

ui::TextField* GroupProfileActions::noticeEditor() {
    // _fillNotice records the text even while there is no editor, so one made late still starts
    // with the latest notice.
    if (!_noticeEditor) {
        _noticeEditor = ui::textField({.hint = u"请输入群公告"_s,
                                       .text = _filledNotice,
                                       .minLines = 3,
                                       .maxLines = 5,
                                       .maxLength = 500,
                                       .onChanged = [this](QString) { _noticeEdited = true; }});
    }
    return _noticeEditor;
}

bool GroupProfileActions::savingNotice() const {
    // Saving and deleting hold the gate under this same key, so this is true during either.
    return _gate.busyKey() == u"notice"_s;
}

bool GroupProfileActions::hasNotice() const {
    // Decided by the notice's id, not its text; a missing id and an empty one both mean no notice.
    return _model.info() && !_model.info()->noticeid.value_or(QString()).isEmpty();
}

void GroupProfileActions::_fillNotice(const QString& notice) {
    // A load must not throw away a notice that the user is writing, but the notice's own save or delete must show
    // what the server now holds.
    const bool keepsEdit = _noticeEditor && _noticeEdited && _noticeEditor->text() != _filledNotice;
    // With "A" filled and "AB" typed, a load that brings "C" returns here and the editor keeps
    // "AB". After a save the flag is set, so "C" goes in. Text typed and then restored to "A" does
    // not count as an edit.
    if (keepsEdit && !std::exchange(_forceNoticeFill, false)) {
        return;
    }
    // The exchange above runs only when there is an edit to keep, so the flag is also reset here;
    // otherwise it would let some later load overwrite an edit.
    _forceNoticeFill = false;
    if (_noticeEditor) {
        _noticeEditor->setText(notice);
    }
    _filledNotice = notice;
    // Cleared after setText, so that a change reported by that call does not count as the user's.
    _noticeEdited = false;
}

Task<> GroupProfileActions::changeAvatar() {
    const QString groupid = _model.groupid();
    if (!_model.canManage() || _gate.isBusy() || groupid.isEmpty()) {
        co_return;
    }
    const std::optional<int> source = co_await ui::choose(
        page(),
        {.title = u"修改群头像"_s,
         .entries = {{.title = u"从相册选择"_s, .icon = "images"_icon}, {.title = u"拍照"_s, .icon = "camera"_icon}},
         .asSheet = true});
    if (!source) {
        co_return;
    }
    // Depends on the order of the entries above: 0 is the album, 1 the camera.
    const bool camera = *source == 1;
    // Permission is asked for the camera only, and a refusal ends before anything is logged or
    // held.
    if (camera && !co_await KivPermissionService::requestMedia(u"拍照修改群头像"_s, {.camera = true})) {
        _gate.setStatus(u"未授权，无法使用拍照功能"_s);
        co_return;
    }
    const TracedAction action(
        u"group.avatar.update"_s, u"group"_s,
        {.targetId = groupid,
         .details = Json::object({{"source", camera ? u"camera"_s : u"gallery"_s}, {"role", _model.ownRole()}})});
    // Taken before the picture is chosen, so the gate stays held through picking, upload and
    // reload.
    const auto hold = _gate.tryHold(u"avatar"_s);
    if (!hold) {
        action.finish({.result = u"cancelled"_s});
        co_return;
    }
    _gate.clearStatus();
    try {
        std::optional<QString> path;
        // `traced` below covers only the upload, so a failure of the camera or picker is logged
        // here and then thrown on to the outer handler, which shows it.
        try {
            path =
                camera ? co_await takeCameraStill(page(), kAvatarImage) : co_await ui::pickImage(page(), kAvatarImage);
        } catch (const std::exception& failure) {
            action.fail(failure);
            throw;
        }
        // Backing out of the picker is logged as cancelled and shows no message.
        if (!path) {
            action.finish({.result = u"cancelled"_s});
            co_return;
        }
        const std::shared_ptr<ChatRepository> repository = _model.controller().repository();
        const QString avatar = co_await traced(
            action, [&] { return uploadGroupAvatar(repository, groupid, *path); },
            [](const QString& url) { return ActionFinish{.stateAfter = Json::object({{"avatar", url}})}; });
        co_await _model.load();
        // Patched after the reload, so the address returned by the upload wins over the one just
        // loaded. An empty answer leaves the loaded one in place.
        if (!avatar.isEmpty()) {
            _model.patchInfo({.avatar = avatar});
        }
        _gate.setStatus(u"群头像已更新"_s);
        _model.controller().refresh();
    } catch (const std::exception& failure) {
        _gate.setStatus(errorText(failure));
    }
}

Task<> GroupProfileActions::editName() {
    return _editText(TextKind::name);
}

Task<> GroupProfileActions::editIntro() {
    return _editText(TextKind::intro);
}

Task<> GroupProfileActions::_editText(TextKind kind) {
    // The dialog and the request both suspend this method, so the gate is only looked at here and
    // claimed after the user has confirmed.
    if (!_model.canManage() || !_model.isActiveMember() || !_model.info() || _gate.isBusy()) {
        co_return;
    }
    const bool name = kind == TextKind::name;
    const std::optional<QString> typed =
        co_await ui::prompt(page(), {.title = name ? u"修改群名称"_s : u"修改群简介"_s,
                                     .field = {.hint = name ? u"请输入群名称"_s : u"请输入群简介"_s,
                                               .text = name ? _model.info()->name : _model.info()->intro,
                                               .minLines = name ? 1 : 3,
                                               .maxLines = name ? 1 : 5,
                                               .maxLength = name ? 30 : 200,
                                               .autofocus = true},
                                     .confirm = u"保存"_s});
    // No value means the dialog was cancelled, unlike an empty text, which the introduction
    // accepts.
    if (!typed) {
        co_return;
    }
    // An empty introduction clears it; an empty name is no name.
    const QString text = trim(*typed);
    // A name of spaces only is empty after the trim and ends here without a request or a message.
    if (name && text.isEmpty()) {
        co_return;
    }
    const auto hold = _gate.tryHold(name ? u"name"_s : u"intro"_s);
    if (!hold) {
        co_return;
    }
    _gate.clearStatus();
    try {
        GroupApi& groups = _model.controller().repository()->groups();
        // Only the chosen side of the conditional is evaluated, so one request is sent.
        co_await (name ? groups.updateGroupName(_model.groupid(), text)
                       : groups.updateGroupIntro(_model.groupid(), text));
        // Patches the one changed field, so no reload is needed.
        _model.patchInfo(name ? KivGroupInfo::Changes{.name = text} : KivGroupInfo::Changes{.intro = text});
        _gate.setStatus(name ? u"群名称已更新"_s : u"群简介已更新"_s);
        _model.controller().refresh();
    } catch (const std::exception& failure) {
        _gate.setStatus(errorText(failure));
    }
}

Task<> GroupProfileActions::saveNotice() {
    if (!_model.info() || _gate.isBusy()) {
        co_return;
    }
    // Makes the editor if no view has done so yet; the text is then the last filled notice.
    const QString text = trim(noticeEditor()->text());
    const KivGroupInfo info = *_model.info();
    const auto hold = _gate.tryHold(u"notice"_s);
    if (!hold) {
        co_return;
    }
    try {
        const std::shared_ptr<ChatRepository> repository = _model.controller().repository();
        // The log gets the lengths of the old and new notice, not their text.
        co_await traced(
            TracedAction(u"group.notice.save"_s, u"group"_s,
                         {.targetId = _model.groupid(),
                          .stateBefore = Json::object({{"length", info.notice.size()}}),
                          .details = Json::object({{"newLength", text.size()}})}),
            [&] { return repository->groups().updateGroupNotice(info, text); },
            [length = text.size()] { return ActionFinish{.stateAfter = Json::object({{"length", length}})}; });
        // Must be set before the load, whose fill uses it up, and only after the request
        // succeeded: a failed save leaves the user's text protected from later loads.
        _forceNoticeFill = true;
        co_await _model.load();
        _gate.setStatus(u"群公告已保存"_s);
    } catch (const std::exception& failure) {
        _gate.setStatus(errorText(failure));
    }
}

Task<> GroupProfileActions::deleteNotice() {
    if (!_model.canManage() || !hasNotice() || _gate.isBusy()) {
        co_return;
    }
    if (!co_await ui::confirm(
            page(),
            {.title = u"删除群公告"_s, .text = u"确定删除当前群公告吗？"_s, .confirm = u"删除"_s, .danger = true})) {
        co_return;
    }
    // Claimed only after the confirmation, as another action may have started while the question
    // was open.
    const auto hold = _gate.tryHold(u"notice"_s);
    if (!hold) {
        co_return;
    }
    try {
        co_await _model.controller().repository()->groups().deleteGroupNotice(*_model.info());
        noticeEditor()->clear();
        // The emptied editor can look like an edit, since its text differs from the last fill. The
        // flag lets the reload's notice in all the same.
        _forceNoticeFill = true;
        co_await _model.load();
        _gate.setStatus(u"群公告已删除"_s);
    } catch (const std::exception& failure) {
        _gate.setStatus(errorText(failure));
    }
}

} // namespace quorvia
