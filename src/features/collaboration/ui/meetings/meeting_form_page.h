#pragma once

#include "features/collaboration/data/collaboration_repository.h"
#include "shared/components/kit/kit.h"

namespace quorvia {

class ChatController;

/// Creates an enterprise meeting with its time, reminder, participants and linked task. Closes with true once the
/// server has it.
class MeetingFormPage final : public ui::Page {
    Q_OBJECT

public:
    MeetingFormPage(CollaborationRepository repository, ChatController& controller);

private:
    [[nodiscard]] QString _ownUid() const;

    Task<> _loadTasks();
    Task<> _pickTime(bool start);
    Task<> _pickParticipants();
    Task<> _save();

    CollaborationRepository _repository;
    ChatController& _controller;
    ui::TextField* _title;
    ui::TextField* _description;
    ui::State<QDateTime> _startAt;
    ui::State<QDateTime> _endAt;
    ui::State<qint64> _reminderMinutes{this, 15};
    /// The user always takes part.
    ui::State<QStringList> _participants{this};
    ui::State<QList<EnterpriseTask>> _tasks{this};
    ui::State<std::optional<qint64>> _linkedTaskId{this};
    ui::State<bool> _saving{this};
};

} // namespace quorvia
