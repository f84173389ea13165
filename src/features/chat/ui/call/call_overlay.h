#pragma once

#include "features/chat/domain/call/call_state.h"
#include "shared/components/kit/kit.h"

namespace quorvia {

class ChatController;
class RtcVideoView;

struct CallOverlayOptions {
    /// Over a whole frame, the chip keeps clear of the title bars at the top.
    bool clearsTitleBars = false;
};

/// The screen of the session's one call, over whatever it is stacked on: a full panel with the call's stage and
/// controls, or, once the user has made it small, a round chip with the time that lets every other click through.
/// Shown while the call is not idle. Where an enclosing screen stacks one too, only the outermost shows.
class KivCallOverlay final : public ui::View {
    Q_OBJECT

public:
    explicit KivCallOverlay(ChatController& controller, const CallOverlayOptions& options = {});

private:
    void sync() override;
    void resizeEvent(QResizeEvent* event) override;

    [[nodiscard]] const KivCallState& _call() const;
    [[nodiscard]] bool _showsChip() const;
    [[nodiscard]] bool _hasOuterOverlay() const;
    void _updateMask();

    [[nodiscard]] QWidget* _panel();
    [[nodiscard]] QWidget* _audioStage();
    [[nodiscard]] QWidget* _videoStage();
    [[nodiscard]] QWidget* _controls();
    [[nodiscard]] QWidget* _chip();
    Task<> _answer();

    [[nodiscard]] QRect _chipRect() const;

    ChatController& _controller;
    int _chipTop;
    RtcVideoView* _remoteVideo = nullptr;
    RtcVideoView* _localVideo = nullptr;
};

/// What the call is doing, as the overlay says it.
[[nodiscard]] QString callStatusText(const KivCallState& call);
/// "mm:ss", with the hours in front from one hour on; "00:00" below one second.
[[nodiscard]] QString callElapsedText(qint64 seconds);

/// Starts a call with the peer of the open conversation once the microphone, and for video the camera, is allowed.
/// It ends with the screen that asked for it.
Task<> startCallWithPermission(QWidget* screen, ChatController* controller, KivCallType type);

} // namespace quorvia
