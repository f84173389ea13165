#pragma once

#include "base/task.h"
#include "features/chat/domain/chat_models.h"
#include "features/chat/ui/group/group_settings_part.h"

#include <QString>

#include <functional>
#include <vector>

namespace quorvia {

class GroupActionGate;
class GroupApi;
class GroupSettingsModel;

/// One of the group's permission switches: where it lies in the info and how the server is told.
struct GroupPermissionSwitch {
    QString label;
    /// Names the busy key and the logged action "group.setting.<key>".
    QString key;
    int KivGroupInfo::* field;
    /// What the switch is set to when it goes off; it goes on with 1.
    int offValue = GroupSwitch::kOff;
    std::function<Task<>(GroupApi&, QString groupid, int value)> send;
    /// The message after a change; after one that turned it on, `turnedOn` where that says something else.
    QString changed;
    QString turnedOn;
};

/// The six switches, in the order in which they are shown.
[[nodiscard]] const std::vector<GroupPermissionSwitch>& groupPermissionSwitches();

/// The switch state that the operation log keeps of a group.
[[nodiscard]] Json groupSwitchState(const KivGroupInfo& info);

/// The switches and the two send frequencies of the management view.
class GroupPermissionActions : public GroupSettingsPart {
    Q_OBJECT

public:
    GroupPermissionActions(GroupSettingsModel& model, GroupActionGate& gate, ui::View* page);

    /// Flips the switch from what the shown info says, whatever the control showed.
    Task<> toggle(GroupPermissionSwitch setting);
    Task<> pickMessageFrequency();
    Task<> pickStickerFrequency();

private:
    struct Frequency {
        QString title;
        QString busyKey;
        QString doneText;
        const QList<int>& choices;
        std::function<QString(qint64)> label;
        int KivGroupInfo::* field;
        bool sticker;
    };

    Task<> _pickFrequency(Frequency frequency);

    GroupSettingsModel& _model;
    GroupActionGate& _gate;
};

} // namespace quorvia
