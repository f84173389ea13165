#pragma once

#include "features/collaboration/data/collaboration_repository.h"
#include "features/collaboration/ui/common/list_loader.h"
#include "shared/components/kit/kit.h"

namespace quorvia {

class ChatController;

/// The enterprise's meetings that the user organises or is invited to, with their minutes and materials, the way
/// into the meeting room, and, for those allowed, creating and cancelling meetings.
class EnterpriseMeetingPage final : public ui::Page {
    Q_OBJECT

public:
    EnterpriseMeetingPage(CollaborationRepository repository, ChatController& controller, bool canCreateMeeting);

protected:
    void opened() override;

private:
    [[nodiscard]] QWidget* _body();
    [[nodiscard]] QWidget* _permissionNotice() const;
    [[nodiscard]] QWidget* _card(const EnterpriseMeeting& meeting);
    [[nodiscard]] bool _organises(const EnterpriseMeeting& meeting) const;

    Task<> _load();
    void _setMode(MeetingListMode mode);
    Task<> _create();
    Task<> _enter(EnterpriseMeeting meeting);
    Task<> _writeMinutes(EnterpriseMeeting meeting);
    Task<> _showMaterials(EnterpriseMeeting meeting);
    Task<> _cancel(EnterpriseMeeting meeting);

    CollaborationRepository _repository;
    ChatController& _controller;
    bool _canCreateMeeting;
    ui::State<MeetingListMode> _mode;
    ListLoader<QList<EnterpriseMeeting>> _meetings{this};
    /// A change runs, until the list has been loaded again; no second one starts meanwhile.
    ui::State<bool> _changing{this};
};

} // namespace quorvia
