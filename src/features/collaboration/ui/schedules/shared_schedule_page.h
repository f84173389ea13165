#pragma once

#include "features/collaboration/data/collaboration_repository.h"
#include "features/collaboration/ui/common/list_loader.h"
#include "shared/components/kit/kit.h"

#include <QDate>

#include <functional>

namespace quorvia {

class ChatController;

/// The schedules shared with the user, as a list or as a month with the selected day's schedules, where the user
/// creates, edits and cancels them.
class SharedSchedulePage final : public ui::Page {
    Q_OBJECT

public:
    /// `mayManage` lets the user edit and cancel others' schedules. `onChanged` follows every change that the
    /// server accepted.
    SharedSchedulePage(CollaborationRepository repository, ChatController& controller, bool mayManage,
                       std::function<void()> onChanged = {});

protected:
    void opened() override;

private:
    [[nodiscard]] QWidget* _body();
    [[nodiscard]] QWidget* _listBody();
    [[nodiscard]] QWidget* _monthBody();
    struct ScheduleCard {
        EnterpriseSchedule schedule;
        /// Its stored end lies before now.
        bool ended = false;

        friend bool operator==(const ScheduleCard&, const ScheduleCard&) = default;
    };

    [[nodiscard]] QWidget* _card(const ScheduleCard& card);
    [[nodiscard]] QWidget* _dayEntry(const EnterpriseSchedule& schedule, QDate day);
    [[nodiscard]] ui::MenuItems _menuOf(const EnterpriseSchedule& schedule);
    [[nodiscard]] bool _mayChange(const EnterpriseSchedule& schedule) const;
    [[nodiscard]] QDate _today() const;

    Task<> _load();
    void _switchView();
    void _setIncludePast(bool includePast);
    void _showMonth(QDate first);
    Task<> _create();
    Task<> _createLinkedTask(EnterpriseSchedule schedule);
    Task<> _edit(EnterpriseSchedule schedule);
    Task<> _cancel(EnterpriseSchedule schedule);
    Task<> _changed();

    CollaborationRepository _repository;
    ChatController& _controller;
    bool _mayManage;
    std::function<void()> _onChanged;
    ListLoader<QList<EnterpriseSchedule>> _schedules{this};
    ui::State<bool> _includePast{this};
    ui::State<bool> _monthView{this};
    ui::State<QDate> _selectedDay;
    /// Rises whenever a load has replaced the list.
    ui::State<int> _shown{this};
    /// A cancellation runs, until the list has been loaded again; no second one starts meanwhile.
    ui::State<bool> _changing{this};
};

} // namespace quorvia
