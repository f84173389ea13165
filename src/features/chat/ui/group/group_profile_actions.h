#pragma once

#include "base/task.h"
#include "features/chat/ui/group/group_settings_part.h"

#include <QString>

namespace quorvia::ui {
class TextField;
}

namespace quorvia {

class GroupActionGate;
class GroupSettingsModel;

/// The group's avatar, name, introduction and notice, as an owner or a manager changes them.
class GroupProfileActions : public GroupSettingsPart {
    Q_OBJECT

public:
    GroupProfileActions(GroupSettingsModel& model, GroupActionGate& gate, ui::View* page);

    /// The editor of the notice. A load fills it, unless the user has changed it since it was last filled.
    /// Made on first use, by the view that edits.
    [[nodiscard]] ui::TextField* noticeEditor();
    [[nodiscard]] bool savingNotice() const;
    [[nodiscard]] bool hasNotice() const;

    Task<> changeAvatar();
    Task<> editName();
    Task<> editIntro();
    Task<> saveNotice();
    Task<> deleteNotice();

private:
    enum class TextKind { name, intro };

    void _fillNotice(const QString& notice);
    Task<> _editText(TextKind kind);

    GroupSettingsModel& _model;
    GroupActionGate& _gate;
    ui::TextField* _noticeEditor = nullptr;
    /// The text that the editor was last given, and whether the next fill replaces the user's edit too.
    QString _filledNotice;
    bool _noticeEdited = false;
    bool _forceNoticeFill = false;
};

} // namespace quorvia
