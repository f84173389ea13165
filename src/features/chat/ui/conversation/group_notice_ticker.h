#pragma once

#include "base/clock.h"
#include "base/task.h"
#include "features/chat/domain/conversation/chat.h"
#include "shared/components/kit/binding/view.h"

class QVariantAnimation;

namespace quorvia {

class ChatController;
class SlidingLine;

/// The group's notice on one line under the title. A notice too long for the line slides to its end and back, one
/// way every three seconds; a tap shows it whole. Without a notice, or when it cannot be loaded, it takes no room.
class GroupNoticeTicker final : public ui::View {
    Q_OBJECT

public:
    GroupNoticeTicker(ChatController& controller, KivChat group);
    ~GroupNoticeTicker() override;

    /// Loads the notice again, as after its settings were edited. Dropped while a load runs.
    void reload();

private:
    Task<> _load();
    void _startTicker();
    void _slide();
    Task<> _openNotice();

    ChatController& _controller;
    const KivChat _group;
    QString _notice;
    bool _loading = false;
    bool _towardsEnd = false;
    SlidingLine* _line;
    QVariantAnimation* _animation;
    Timer _tick;
};

} // namespace quorvia
