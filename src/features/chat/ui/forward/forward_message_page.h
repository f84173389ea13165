#pragma once

#include "features/chat/data/api/forward_task_progress.h"
#include "features/chat/domain/message/message.h"
#include "features/chat/ui/forward/forward_selection.h"
#include "shared/components/kit/kit.h"
#include "shared/components/screen_context.h"

namespace quorvia {

class ChatController;

/// Where messages of the open conversation are forwarded: friends, friend labels, the friends of shared groups, and
/// groups, as one job on the server. It pops with the job's first progress.
class ForwardMessagePage final : public ui::Page {
    Q_OBJECT

public:
    ForwardMessagePage(ChatController& controller, QList<KivMessage> messages);

private:
    [[nodiscard]] QWidget* _chips();
    [[nodiscard]] ui::ListRows _rows();
    void _addLabelRows(ui::ListRows& rows);
    void _addContactRows(ui::ListRows& rows);
    void _addGroupRows(ui::ListRows& rows);

    Task<> _start();
    /// Applies a change of the selection, or tells the user of the limit.
    void _change(bool accepted);
    void _toggleGroupFriendLabel(const QString& entryId);
    Task<> _loadSelectedGroupLabelMembers(QStringList ids);
    Task<> _selectAllContacts(bool withGroups);
    Task<> _send();
    void _showTargetLimit();

    ChatController& _controller;
    const QList<KivMessage> _messages;
    ForwardSelection _selection{{}, {}};
    ui::State<bool> _directoryLoaded{this};
    ui::State<bool> _loadingLabels{this, true};
    ui::State<bool> _loadingMembers{this};
    /// Raised by "清空", so that a choice of everyone still loading the groups' friends then chooses nothing.
    quint64 _clears = 0;
    ui::State<bool> _sending{this};
};

/// Pushes the picker; answers the submitted job's progress, or none when the user left the picker.
Task<std::optional<ForwardTaskProgress>> openForwardPicker(QWidget* context, ChatController& controller,
                                                           QList<KivMessage> messages);

/// Opens the picker and, once the job is submitted, tells the user so. Answers the progress, or none when the user
/// left the picker.
Task<std::optional<ForwardTaskProgress>> forwardWithPicker(ScreenContext context, ChatController* controller,
                                                           QList<KivMessage> messages);

} // namespace quorvia
