// The three views of the group settings, and the parts they share.

#include "features/chat/data/controller/chat_controller.h"
#include "features/chat/ui/group/group_action_gate.h"
#include "features/chat/ui/group/group_member_list.h"
#include "features/chat/ui/group/group_permission_actions.h"
#include "features/chat/ui/group/group_profile_actions.h"
#include "features/chat/ui/group/group_settings_model.h"
#include "features/chat/ui/group/group_settings_page.h"
#include "shared/components/image/kiv_safe_avatar.h"
#include "shared/components/kit/kit.h"

namespace quorvia {

// The widgets are built once; what they show and whether they show comes from the small functions,
// which ask the model anew. Capturing model by reference is sound after this method returns,
// because it names the model object itself and not a local.
QWidget* GroupSettingsPage::_infoView() {
    GroupSettingsModel& model = *_model;
    const auto active = [&model] { return model.isActiveMember(); };
    // Only a list that may be seen has a way into it.
    const auto membersTile = [this, &model](bool viewable) {
        // The chevron and the tap are fixed when a tile is built, so a list that can open and
        // close needs two tiles. The flag is captured by value because it is gone once this
        // function returns.
        return ui::tile({.icon = "people"_icon,
                         .title = u"群成员"_s,
                         .subtitle =
                             [&model, viewable] {
                                 return viewable ? QString::number(model.memberCount()) + u"人，群主和管理员优先显示"_s
                                                 : u"群主已关闭成员列表"_s;
                             },
                         .chevron = viewable,
                         .onTap = viewable ? ui::Action([this] { _openMembers(); }) : ui::Action()});
    };
    // The first entry whose condition holds is shown, and the plain true makes the closed tile the
    // fallback.
    QWidget* members =
        ui::firstOf({{[&model] { return model.canViewMembers(); }, membersTile(true)}, {true, membersTile(false)}});
    QWidget* invite = ui::tile({.icon = "person-plus"_icon,
                                .title = u"邀请好友进群"_s,
                                .subtitle = u"进入列表选择好友，再确认邀请"_s,
                                .onTap = [this] { _openInvite(); }});
    // Shown only to those who can manage, so whoever is not the owner here is a manager.
    QWidget* manage = ui::tile(
        {.icon = "shield-check"_icon,
         .title = u"群管理"_s,
         .subtitle = [&model] { return model.ownRole() == GroupRole::kOwner ? u"群主权限"_s : u"管理员权限"_s; },
         .trailing = _pendingBadge(),
         .chevron = true,
         .onTap = [this] { _openManagement(); }});
    QWidget* report =
        ui::tile({.icon = "flag"_icon, .title = u"举报"_s, .subtitle = u"填写文字并上传图片证据"_s, .onTap = [this] {
                      _openReport();
                  }});
    // Any action that holds the gate disables the button, but only its own key makes it show as
    // busy. While the user is leaving, this one is disabled without looking busy.
    QWidget* dissolve = ui::outlinedButton(u"解散群聊"_s, [this] { _dissolveGroup(); },
                                           {.enabled = [this] { return !_busy(); },
                                            .busy = [this] { return _gate->busyKey() == u"dissolve"_s; },
                                            .tone = ui::Tone::Danger,
                                            .wide = true});
    QWidget* leave = ui::outlinedButton(u"退出群聊"_s, [this] { _leaveGroup(); },
                                        {.enabled = [this] { return !_busy(); },
                                         .busy = [this] { return _gate->busyKey() == u"leave"_s; },
                                         .tone = ui::Tone::Danger,
                                         .wide = true});
    // The form lists everything the view can ever hold, and each condition decides by itself. The
    // owner gets the dissolve button; the leave button needs another role and the enterprise's
    // flag, so the two never appear together.
    return ui::form(
        {
            _header(false),
            _statusLine(),
            _noticeSection(false),
            // A manager whose group cannot be loaded keeps the way to the management, which then refuses.
            ui::shownWhile([&model] { return model.isActiveMember() || model.canManage(); },
                           ui::section({
                               ui::shownWhile(active, members),
                               ui::shownWhile([&model] { return model.canInvite(); }, invite),
                               ui::shownWhile([&model] { return model.canManage(); }, manage),
                           })),
            ui::shownWhile(active, ui::section({report})),
            ui::shownWhile([&model] { return model.isActiveMember() && model.mayDissolve(); }, dissolve),
            ui::shownWhile([&model] { return model.isActiveMember() && !model.mayDissolve() && model.mayLeave(); },
                           leave),
        },
        {.onRefresh = [this] { return _model->load(); }});
}

// Three outcomes: an active member who may see the list gets it, one who may not gets the closed
// notice, and anybody else sees just the status line. The list's widget comes from _memberList,
// which the constructor must have made by now.
QWidget* GroupSettingsPage::_membersView() {
    GroupSettingsModel& model = *_model;
    QWidget* closedList = ui::stateView({.icon = "eye-slash"_icon, .title = u"群主已关闭成员列表"_s});
    return ui::firstOf({
        {[&model] { return model.isActiveMember() && model.canViewMembers(); },
         ui::column({ui::widthCap(ui::padded({16, 12, 16, 0}, _statusLine())), ui::expanded(_memberList->section())},
                    {.gap = 0})},
        {true, ui::form({_statusLine(), ui::shownWhile([&model] { return model.isActiveMember(); }, closedList)},
                        {.onRefresh = [this] { return _model->load(); }})},
    });
}

// Entries that change the group from here are disabled while an action runs. Those that open
// another screen stay usable, since they change nothing by themselves.
QWidget* GroupSettingsPage::_managementView() {
    GroupSettingsModel& model = *_model;
    const auto idle = [this] { return !_busy(); };
    QWidget* name = ui::tile({.icon = "pencil-square"_icon,
                              .title = u"群名称"_s,
                              .subtitle = [&model] { return model.name(); },
                              .chevron = true,
                              .enabled = idle,
                              .onTap = [this] { _profile->editName(); }});
    QWidget* intro = ui::tile({.icon = "card-text"_icon,
                               .title = u"群简介"_s,
                               .subtitle =
                                   [&model] {
                                       // An intro of nothing but spaces reads as 未设置, just like an
                                       // empty one.
                                       const QString intro = model.info() ? model.info()->intro.trimmed() : QString();
                                       return intro.isEmpty() ? u"未设置"_s : intro;
                                   },
                               .chevron = true,
                               .enabled = idle,
                               .onTap = [this] { _profile->editIntro(); },
                               .subtitleLines = 2});
    // _openMembers makes its own checks and does nothing if the list may not be seen.
    QWidget* members = ui::tile({.icon = "people"_icon,
                                 .title = u"群成员管理"_s,
                                 .subtitle = u"设置管理员、禁言或移出普通成员"_s,
                                 .chevron = true,
                                 .onTap = [this] { _openMembers(); }});
    // Appears in the section below only after the model's trial request has succeeded, so it can
    // turn up a moment after the rest.
    QWidget* batchImport = ui::tile({.icon = "person-up"_icon,
                                     .title = u"后台账号强拉群"_s,
                                     .subtitle = u"每次最多导入100个后台批量注册账号"_s,
                                     .chevron = true,
                                     .onTap = [this] { _openBatchImport(); }});
    QWidget* review = ui::tile({.icon = "person-check"_icon,
                                .title = u"入群审核列表"_s,
                                .subtitle = u"查看申请人、邀请人并处理申请"_s,
                                .trailing = _pendingBadge(),
                                .chevron = true,
                                .onTap = [this] { _openJoinReview(); }});
    // Without info the frequency is taken as 0, which reads as 默认（不限制）.
    QWidget* messageFrequency = ui::tile(
        {.icon = "chat-square-text"_icon,
         .title = u"群发言频率"_s,
         .subtitle = [&model] { return groupMessageFrequencyText(model.info() ? model.info()->msgFrequency : 0); },
         .chevron = true,
         .enabled = idle,
         .onTap = [this] { _permissions->pickMessageFrequency(); }});
    QWidget* stickerFrequency = ui::tile(
        {.icon = "emoji-smile"_icon,
         .title = u"自定义表情发送频率"_s,
         .subtitle =
             [&model] { return groupStickerFrequencyText(model.info() ? model.info()->stickerFrequency : 1000); },
         .chevron = true,
         .enabled = idle,
         .onTap = [this] { _permissions->pickStickerFrequency(); }});
    // The order here is the order on the screen. All entries are built even for somebody who
    // cannot manage, and the choice below decides whether they show.
    QWidget* entries = ui::column({
        _header(true),
        _statusLine(),
        ui::section({name, intro}),
        _noticeSection(true),
        _permissionSection(),
        ui::section({members, ui::shownWhile([&model] { return model.canBatchImport(); }, batchImport), review}),
        ui::section({messageFrequency, stickerFrequency}),
    });
    // A caller who loses the role, or whose group fails to load, sees the status line in place of
    // the entries, and pulling to refresh still works. This is a second status line, since a
    // widget can sit in one parent only.
    return ui::form({ui::firstOf({{[&model] { return model.canManage() && model.isActiveMember(); }, entries},
                                  {true, _statusLine()}})},
                    {.onRefresh = [this] { return _model->load(); }});
}

// The editable flag is fixed by the view, while editing also follows the role and access. A header
// in the management view therefore loses its camera badge as soon as the caller may no longer
// manage.
QWidget* GroupSettingsPage::_header(bool editable) {
    GroupSettingsModel& model = *_model;
    const auto editing = [&model, editable] { return editable && model.canManage() && model.isActiveMember(); };
    // Looks for the avatar's key alone, so a different running action brings up no spinner.
    const auto uploading = [this] { return _gate->busyKey() == u"avatar"_s; };
    auto* avatar =
        new KivSafeAvatar({.url = [&model] { return model.avatarUrl(); }, .radius = 28, .icon = "people-fill"_icon});
    avatar->setFixedSize(56, 56);
    // While a picture uploads, the spinner takes the camera's place; without the right to edit
    // neither is shown.
    QWidget* badge = ui::shownWhile(
        editing, ui::firstOf({{uploading, ui::spinner(18)},
                              {true, ui::surface(ui::icon("camera-fill"_icon, 12, ui::color::kWhite),
                                                 {.fill = ui::color::kAccentText, .radius = 10, .padding = 4})}}));
    QWidget* leading = ui::layers({{avatar}, {badge, Qt::AlignRight | Qt::AlignBottom}});
    return ui::card(ui::tile({.leading = leading,
                              .title = [&model] { return model.name(); },
                              .subtitle = [&model] { return model.numberLine(); },
                              .chevron = editable,
                              .enabled = [editing, uploading] { return !editing() || !uploading(); },
                              .onTap = editable ? ui::Action([this, editing] {
                                  // Asked again at the tap, because the tile is also enabled when
                                  // the caller may not edit.
                                  if (editing()) {
                                      _profile->changeAvatar();
                                  }
                              })
                                                : ui::Action()}),
                    {.padding = 4});
}

// Makes a new widget at each call, as the views place it in several spots. The same function
// supplies the text and decides on the banner, so an empty status takes it away.
QWidget* GroupSettingsPage::_statusLine() {
    const auto text = [this] { return _statusText(); };
    return ui::shownWhile(ui::isNotEmpty(text),
                          ui::banner({.tone = ui::Tone::Amber, .icon = "info-circle"_icon, .text = text}));
}

QWidget* GroupSettingsPage::_noticeSection(bool editing) {
    GroupSettingsModel& model = *_model;
    // Missing info and an empty time both read as 未发布公告.
    const auto timeLine = [&model] {
        const QString time = model.info() ? model.info()->noticetime : QString();
        return time.isEmpty() ? u"未发布公告"_s : u"更新时间 "_s + groupNoticeShortTime(time);
    };
    if (!editing) {
        QWidget* notice = ui::column({ui::label([&model] {
                                          const QString notice = model.info() ? model.info()->notice : QString();
                                          return notice.isEmpty() ? u"暂无群公告"_s : notice;
                                      }),
                                      ui::caption(timeLine)},
                                     {.gap = 6, .padding = 16});
        return ui::column({ui::sectionHeader(u"群公告"_s), ui::card(notice, {.padding = 0})}, {.gap = 6});
    }
    // Tells the two buttons apart: during a save the save button shows as busy, while deleting is
    // disabled, as it also is when there is no notice to delete.
    const auto saving = [this] { return _profile->savingNotice(); };
    QWidget* buttons = ui::row(
        {ui::caption(timeLine), ui::spacer(),
         ui::textButton(
             u"删除"_s, [this] { _profile->deleteNotice(); },
             {.enabled = [this, saving] { return !saving() && _profile->hasNotice(); }, .tone = ui::Tone::Danger}),
         ui::filledButton(u"保存"_s, [this] { _profile->saveNotice(); }, {.icon = "check-lg"_icon, .busy = saving})});
    return ui::column({ui::sectionHeader(u"群公告"_s),
                       ui::card(ui::column({_profile->noticeEditor(), buttons}, {.gap = 8}), {.padding = 12})},
                      {.gap = 6});
}

// Makes one row per entry of groupPermissionSwitches, so a new switch there appears here without a
// change. All rows are disabled while any action holds the gate.
QWidget* GroupSettingsPage::_permissionSection() {
    GroupSettingsModel& model = *_model;
    ui::Items rows;
    for (const GroupPermissionSwitch& setting : groupPermissionSwitches()) {
        rows.emplace_back(ui::switchTile(
            {.title = setting.label, .enabled = [this] { return !_busy(); }},
            [&model, field = setting.field] { return model.info() && *model.info().*field == GroupSwitch::kOn; },
            [this, setting](bool) { _permissions->toggle(setting); }));
    }
    QWidget* none = ui::caption(u"当前账号不能修改群权限、禁言或成员角色。"_s);
    return ui::firstOf({{[&model] { return !model.info(); }, none}, {true, ui::section(u"群权限"_s, rows)}});
}

QWidget* GroupSettingsPage::_pendingBadge() {
    // The cap comes before the cast, so a huge count cannot overflow the int: 1500 becomes 1000,
    // and 7 stays 7.
    return ui::badge([this] { return int(std::min<qint64>(_model->pendingApplicationCount(), 1000)); });
}

} // namespace quorvia
