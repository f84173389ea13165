#pragma once

#include "base/date_time.h"
#include "features/chat/data/api/forward_task_progress.h"
#include "shared/components/kit/kit.h"

#include <optional>

namespace quorvia {

class ChatController;

/// The controller's forward job under the chat's title bar: how far it has come, what the user should or should not
/// do about it, and buttons to refresh, pause, resume and close it. Shown only while there is a job.
class ForwardTaskBanner final : public ui::View {
    Q_OBJECT

public:
    explicit ForwardTaskBanner(ChatController& controller);

private:
    void sync() override;
    [[nodiscard]] QWidget* _buttons();
    Task<> _control(bool pause);

    ChatController& _controller;
};

/// What the banner says under its title.
[[nodiscard]] QString forwardTaskSubtitle(const ForwardTaskProgress& progress, const std::optional<QString>& syncError);
/// Hours, minutes and seconds of local time.
[[nodiscard]] QString formatForwardTaskTime(Instant time);

} // namespace quorvia
