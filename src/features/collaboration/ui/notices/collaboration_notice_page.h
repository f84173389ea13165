#pragma once

#include "features/collaboration/data/collaboration_repository.h"
#include "features/collaboration/ui/common/list_loader.h"
#include "shared/components/kit/kit.h"

namespace quorvia {

/// The notices that the collaboration service keeps for the user. A tap marks an unread one read.
class CollaborationNoticePage : public ui::Page {
public:
    explicit CollaborationNoticePage(CollaborationRepository repository);

private:
    [[nodiscard]] ui::ListRows _rows();
    void _layOutRow(ui::RowLayout& row, const CollaborationNotice& notice);
    Task<> _load();
    Task<> _read(qint64 id);

    CollaborationRepository _repository;
    ui::State<bool> _unreadOnly{this};
    ListLoader<QList<CollaborationNotice>> _notices{this};
};

} // namespace quorvia
