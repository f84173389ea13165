#pragma once

#include "features/collaboration/data/collaboration_repository.h"
#include "shared/components/kit/kit.h"

namespace quorvia {

class ChatController;

/// Files one application of a chosen type with its ordered reviewers and copy recipients. Closes with true once
/// the server has it.
class ApprovalFormPage final : public ui::Page {
    Q_OBJECT

public:
    ApprovalFormPage(CollaborationRepository repository, ChatController& controller, ApprovalType type);

private:
    [[nodiscard]] bool _hasAmount() const { return _type == ApprovalType::reimbursement; }
    [[nodiscard]] bool _hasPeriod() const;
    [[nodiscard]] QString _ownUid() const;
    [[nodiscard]] QWidget* _timeTile(const QString& label, const ui::State<QDateTime>& value, bool start);

    Task<> _loadMembers();
    Task<> _pickTime(bool start);
    Task<> _pickReviewers();
    Task<> _pickCopies();
    Task<> _save();

    CollaborationRepository _repository;
    ChatController& _controller;
    ApprovalType _type;
    ui::TextField* _amount = nullptr;
    ui::TextField* _reason;
    ui::State<QDateTime> _startAt;
    ui::State<QDateTime> _endAt;
    ui::State<QList<CollaborationMember>> _members{this};
    ui::State<QStringList> _reviewers{this};
    ui::State<QStringList> _copies{this};
    ui::State<bool> _saving{this};
};

} // namespace quorvia
