#pragma once

#include "base/ordered.h"
#include "features/collaboration/data/collaboration_repository.h"
#include "shared/components/kit/kit.h"

#include <optional>

namespace quorvia {

class ChatController;

struct ScheduleFormOptions {
    /// None for a new schedule.
    std::optional<EnterpriseSchedule> schedule;
    /// Besides the user, who always takes part.
    QStringList initialParticipantUids;
    /// For a new schedule only; an edited one keeps its own.
    std::optional<qint64> initialLinkedTaskId;
    QString initialTitle;
};

/// Creates a shared schedule or edits one: its times, reminder, repetition, linked task and the friends who take
/// part. Closes with true once the server has it.
class ScheduleFormPage final : public ui::Page {
    Q_OBJECT

public:
    ScheduleFormPage(CollaborationRepository repository, ChatController& controller, ScheduleFormOptions options);

private:
    [[nodiscard]] QString _ownUid() const;
    [[nodiscard]] QString _participantSummary() const;
    [[nodiscard]] QString _timeText(const QDateTime& time) const;
    [[nodiscard]] ui::Options<qint64> _reminderOptions() const;
    [[nodiscard]] ui::Options<ScheduleRepeat> _repeatOptions() const;
    [[nodiscard]] ui::Options<std::optional<qint64>> _taskOptions() const;
    void _keepOwnUid();

    Task<> _loadTasks();
    Task<> _loadFriends();
    Task<> _pickTime(bool start);
    Task<> _pickRepeatEnd();
    Task<> _pickParticipants();
    Task<> _save();

    CollaborationRepository _repository;
    ChatController& _controller;
    std::optional<EnterpriseSchedule> _schedule;
    ui::TextField* _title;
    ui::TextField* _description;
    ui::State<QDateTime> _startAt;
    ui::State<QDateTime> _endAt;
    ui::State<bool> _allDay{this};
    ui::State<qint64> _reminderMinutes{this, 15};
    ui::State<ScheduleRepeat> _repeat{this, ScheduleRepeat::none};
    ui::State<std::optional<QDateTime>> _repeatEnd{this};
    ui::State<std::optional<qint64>> _linkedTaskId{this};
    ui::State<QStringList> _participants{this};
    ui::State<QList<CollaborationMember>> _friends{this};
    ui::State<QList<EnterpriseTask>> _tasks{this};
    ui::State<bool> _saving{this};
};

} // namespace quorvia
