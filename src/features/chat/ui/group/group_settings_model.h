#pragma once

#include "base/task.h"
#include "features/chat/domain/chat_models.h"
#include "features/chat/ui/group/group_settings_part.h"
#include "features/chat/ui/group/group_settings_rules.h"

#include <QList>
#include <QString>

#include <optional>

namespace quorvia {

class ChatController;
class GroupActionGate;

/// Counts the group's applications that wait for a decision and hands the count to the controller, also when the
/// screen that asked has closed by then.
Task<qint64> refreshPendingApplicationCount(ChatController* controller, QString groupid);

/// The caller's standing in the group.
enum class GroupAccess { loading, active, notMember, dissolved, unavailable };

/// What the group settings know of one group: its info, the caller's own record and role, the members, and what
/// the caller may do. It seeds itself from the controller's snapshot or the conversation, and `load` asks the server.
class GroupSettingsModel : public GroupSettingsPart {
    Q_OBJECT

public:
    GroupSettingsModel(ChatController& controller, KivChat chat, GroupSettingsView view, GroupActionGate& gate,
                       ui::View* page);

    [[nodiscard]] ChatController& controller() const { return _controller; }
    [[nodiscard]] const KivChat& chat() const { return _chat; }
    [[nodiscard]] GroupSettingsView view() const { return _view; }

    [[nodiscard]] const std::optional<KivGroupInfo>& info() const { return _info; }
    [[nodiscard]] const QList<KivGroupMember>& members() const { return _members; }
    [[nodiscard]] quint64 membersRevision() const { return _membersRevision; }
    [[nodiscard]] bool loading() const { return _loading; }
    [[nodiscard]] bool canBatchImport() const { return _canBatchImport; }
    [[nodiscard]] qint64 pendingApplicationCount() const { return _pendingApplicationCount; }
    [[nodiscard]] GroupAccess access() const { return _access; }

    /// The id that every request uses: the one that answered, else the best candidate.
    [[nodiscard]] QString groupid() const;
    /// The group as the conversation describes it, for when the server cannot be asked.
    [[nodiscard]] KivGroupInfo fallbackInfo() const;
    [[nodiscard]] int ownRole() const;
    [[nodiscard]] QString name() const;
    [[nodiscard]] QString avatarUrl() const;
    /// "群号 12345678", with the caller's role where the enterprise shows roles.
    [[nodiscard]] QString numberLine() const;
    /// The info's member count, else the number of loaded members.
    [[nodiscard]] qint64 memberCount() const;
    /// The status line when no action has anything to say.
    [[nodiscard]] QString accessText() const;

    [[nodiscard]] bool canManage() const;
    [[nodiscard]] bool isActiveMember() const;
    [[nodiscard]] bool canInvite() const;
    [[nodiscard]] bool canViewMembers() const;
    [[nodiscard]] bool canAddMemberFriend() const;
    [[nodiscard]] bool mayDissolve() const { return ownRole() == GroupRole::kOwner; }
    [[nodiscard]] bool mayLeave() const;

    /// Asks the server for the group, and for its members in the members view. Loads may overlap: the last to end
    /// decides.
    Task<> load();
    Task<> loadPendingApplicationCount();

    /// After the server accepted a change.
    void patchInfo(const KivGroupInfo::Changes& changes);
    void setInfo(const KivGroupInfo& info);
    void setMembers(QList<KivGroupMember> members);

signals:
    void changed();
    /// The info was replaced by a seed or a load; the notice editor may take its text.
    void noticeFilled(const QString& notice);

private:
    struct Loaded {
        KivGroupProfile profile;
        QList<KivGroupMember> members;
        QString groupid;
        std::optional<QString> membersError;
    };

    void _seed();
    void _followController();
    Task<Loaded> _loadRemoteGroup();
    /// The load failed: the conversation's own description stands in, and the access says why.
    void _applyFailure(const QString& failureText);
    /// Takes in what the server answered, and answers the caller's role in the group.
    int _apply(const Loaded& loaded);
    Task<> _loadBatchImportPermission();

    ChatController& _controller;
    const KivChat _chat;
    const GroupSettingsView _view;
    GroupActionGate& _gate;

    std::optional<KivGroupInfo> _info;
    std::optional<KivGroupMember> _ownMember;
    QList<KivGroupMember> _members;
    quint64 _membersRevision = 0;
    bool _loading = true;
    bool _canBatchImport = false;
    QString _loadedGroupId;
    qint64 _pendingApplicationCount = 0;
    GroupAccess _access = GroupAccess::loading;
    bool _lastRoleLabelEnabled = false;
    bool _lastGroupExitEnabled = false;
    int _lastJoinApplicationRevision = 0;
};

} // namespace quorvia
