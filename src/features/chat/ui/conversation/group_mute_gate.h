#pragma once

#include "base/task.h"
#include "features/chat/domain/conversation/chat.h"

#include <QObject>
#include <QString>

namespace quorvia {

class ChatController;

/// Knows why the user may not write in the open group. It loads the group's mute state when it is made, and stays
/// shut until that is known. Each text is empty when it does not apply, as in a one-to-one conversation.
class GroupMuteGate final : public QObject {
    Q_OBJECT

public:
    explicit GroupMuteGate(ChatController& controller);

    [[nodiscard]] QString suspensionNotice() const;
    [[nodiscard]] QString curfewNotice() const;
    [[nodiscard]] bool isEveryoneMuted() const;
    /// The weightiest reason.
    [[nodiscard]] QString composerNotice() const;

signals:
    void loaded();

private:
    [[nodiscard]] const KivChat* _group() const;
    Task<> _preload(KivChat group);

    ChatController& _controller;
    bool _loading = false;
};

} // namespace quorvia
