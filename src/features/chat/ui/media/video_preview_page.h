#pragma once

#include "base/task.h"
#include "features/chat/ui/media/video_player.h"
#include "shared/components/kit/binding/state.h"
#include "shared/components/kit/navigation/page.h"

#include <memory>
#include <optional>

namespace quorvia {

/// One video, full screen. It tries the local file, the stream, the address and at last a download into the video
/// cache, in that order, and offers the system's player and saving, which need no player of its own.
class VideoPreviewPage final : public ui::Page {
public:
    struct Options {
        QString localPath;
        QString hlsUrl;
        QString url;
        VideoPlayerFactory createPlayer = createPlatformVideoPlayer;
    };

    explicit VideoPreviewPage(Options options);
    ~VideoPreviewPage() override;

private:
    void keyPressEvent(QKeyEvent* event) override;
    Task<> _start();
    Task<bool> _tryPlayer(VideoPlayer::Source source);
    Task<QString> _download();
    Task<> _openWithSystemPlayer();
    Task<> _save();
    [[nodiscard]] QWidget* _playerArea();

    Options _options;
    std::unique_ptr<VideoPlayer> _player;
    ui::State<bool> _hasPlayer{this};
    ui::State<std::optional<QString>> _errorText{this};
    ui::State<QString> _localPath{this};
    ui::State<bool> _saving{this};
    ui::State<std::optional<double>> _progress{this};
    ui::State<bool> _playing{this};
};

} // namespace quorvia
