#pragma once

#include "features/collaboration/data/collaboration_repository.h"
#include "features/collaboration/ui/common/list_loader.h"
#include "shared/components/kit/kit.h"

#include <functional>

namespace quorvia {

class ChatController;

struct TaskCenterOptions {
    bool canManage = false;
    bool canCreateTask = false;
    /// After every change made here or in a screen opened from here.
    std::function<void()> onChanged;
};

/// The tasks that the server lists for the user: filtered, opened, deleted and published from here.
class TaskCenterPage : public ui::Page {
public:
    TaskCenterPage(CollaborationRepository repository, ChatController& controller, TaskCenterOptions options);

private:
    struct Listing {
        QList<EnterpriseTask> tasks;
        QList<CollaborationMember> members;
    };

    [[nodiscard]] QWidget* _body();
    [[nodiscard]] ui::ListRows _rows();
    void _layOutCard(ui::RowLayout& row, const EnterpriseTask& task);
    /// Answers where the content ends.
    int _layOutCardContent(ui::RowLayout& row, const EnterpriseTask& task);
    void _openCardMenu(const EnterpriseTask& task);
    [[nodiscard]] bool _isOverdue(const EnterpriseTask& task) const;
    [[nodiscard]] bool _isCreator(const EnterpriseTask& task) const;
    [[nodiscard]] bool _hasFilter() const;

    Task<> _load();
    Task<Listing> _fetch(TaskFilter filter, QList<CollaborationMember> members);
    Task<> _openFilters();
    Task<> _openDetail(EnterpriseTask task);
    Task<> _create();
    Task<> _updateProgress(EnterpriseTask task);
    Task<> _delete(EnterpriseTask task);
    void _changed();

    void opened() override;

    CollaborationRepository _repository;
    ChatController& _controller;
    TaskCenterOptions _options;
    TaskFilter _filter;
    ListLoader<Listing> _listing{this};
};

} // namespace quorvia
