#pragma once

#include "base/task.h"
#include "features/chat/domain/chat_models.h"
#include "features/chat/ui/group/group_settings_part.h"
#include "features/chat/ui/group/group_settings_rules.h"

#include <QSet>
#include <QString>

#include <functional>
#include <vector>

class QWidget;

namespace quorvia::ui {
class PaintedList;
class TextField;
class RowLayout;
} // namespace quorvia::ui

namespace quorvia {

class GroupActionGate;
class GroupSettingsModel;

/// The searchable, painted list of the group's members, with what an owner or a manager may do to each, and the
/// way to a member's conversation or a friend request.
class GroupMemberList : public GroupSettingsPart {
    Q_OBJECT

public:
    /// `onOpenedChat` runs once a member's conversation has been opened.
    GroupMemberList(GroupSettingsModel& model, GroupActionGate& gate, ui::View* page,
                    std::function<void()> onOpenedChat);

    /// The title line, the search field and the list.
    [[nodiscard]] QWidget* section() const { return _section; }
    [[nodiscard]] ui::TextField* searchField() const { return _search; }
    /// Brings the rows up to date with the members, the search and the gate; cheap when nothing changed.
    void sync();

    [[nodiscard]] bool hasMenuFor(const KivGroupMember& member) const;

    Task<> toggleManager(KivGroupMember member);
    Task<> toggleMute(KivGroupMember member);
    Task<> kick(KivGroupMember member);
    Task<> openMember(KivGroupMember member);

private:
    void _layOutRow(ui::RowLayout& row, const KivGroupMember& member);
    void _showMenu(const KivGroupMember& member);
    void _updateMembers(const QString& uid, const std::function<void(QList<KivGroupMember>&, qsizetype)>& change);

    GroupSettingsModel& _model;
    GroupActionGate& _gate;
    std::function<void()> _onOpenedChat;
    ui::TextField* _search;
    ui::PaintedList* _list;
    QWidget* _section;
    GroupMemberFilter _filter;
    /// Positions in the filter's members.
    std::vector<qsizetype> _shown;
    QSet<QString> _contactUids;
    quint64 _filteredRevision = ~0ULL;
    quint64 _directoryRevision = ~0ULL;
    QString _filteredSearch;
    QString _rowsBusyKey;
    /// Grows whenever a row may look different.
    quint64 _lookRevision = 0;
    bool _rowsBuilt = false;
};

} // namespace quorvia
