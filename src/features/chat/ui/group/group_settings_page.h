#pragma once

#include "base/task.h"
#include "features/chat/domain/chat_models.h"
#include "features/chat/ui/group/group_settings_rules.h"
#include "shared/components/kit/navigation/page.h"

namespace quorvia {

class ChatController;
class GroupActionGate;
class GroupMemberList;
class GroupPermissionActions;
class GroupProfileActions;
class GroupSettingsModel;

/// The settings of one group conversation, in one of three views. It closes with true once the user left or
/// dissolved the group, or opened a member's conversation; otherwise with nothing.
class GroupSettingsPage : public ui::Page {
public:
    GroupSettingsPage(ChatController& controller, const KivChat& chat,
                      GroupSettingsView view = GroupSettingsView::info);
    ~GroupSettingsPage() override;

    [[nodiscard]] const GroupSettingsModel& model() const { return *_model; }

protected:
    void opened() override;
    void sync() override;

private:
    // The three views, each a list of entries over the same state.
    [[nodiscard]] QWidget* _infoView();
    [[nodiscard]] QWidget* _membersView();
    [[nodiscard]] QWidget* _managementView();

    // Their parts.
    [[nodiscard]] QWidget* _header(bool editable);
    [[nodiscard]] QWidget* _statusLine();
    [[nodiscard]] QWidget* _noticeSection(bool editing);
    [[nodiscard]] QWidget* _permissionSection();
    [[nodiscard]] QWidget* _pendingBadge();
    [[nodiscard]] QString _statusText() const;
    [[nodiscard]] bool _busy() const;

    Task<> _openMembers();
    Task<> _openManagement();
    Task<> _openInvite();
    Task<> _openReport();
    Task<> _openJoinReview();
    Task<> _openBatchImport();
    Task<> _leaveGroup();
    Task<> _dissolveGroup();
    Task<> _leaveOrDissolve(bool dissolve);

    ChatController& _controller;
    const KivChat _chat;
    const GroupSettingsView _view;
    GroupActionGate* _gate;
    GroupSettingsModel* _model;
    GroupProfileActions* _profile;
    GroupPermissionActions* _permissions;
    GroupMemberList* _memberList = nullptr;
};

} // namespace quorvia
