#pragma once

#include "standin/collaboration/approvals.h"
#include "standin/collaboration/meetings.h"
#include "standin/collaboration/office.h"
#include "standin/collaboration/schedules.h"
#include "standin/collaboration/tasks.h"

namespace standin {

/// The collaboration service. A test makes records with `Server::post` as any user, which answers a new record's
/// `id`, and reads or changes them in each module's `records`. Rights are in `office`.
class Collaboration {
public:
    explicit Collaboration(Server& server);

    collaboration::Office office;
    collaboration::Tasks tasks;
    collaboration::Schedules schedules;
    collaboration::Approvals approvals;
    collaboration::Meetings meetings;

private:
    [[nodiscard]] Reply _dashboard(const Call& call) const;
    [[nodiscard]] Reply _notices(const Call& call) const;
    Reply _readNotice(const Call& call);
    [[nodiscard]] Reply _search(const Call& call) const;
};

} // namespace standin
