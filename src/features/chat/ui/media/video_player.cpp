#include "features/chat/ui/media/video_player.h"

#include "base/text.h"

namespace quorvia {
namespace {

class UnavailableVideoPlayer final : public VideoPlayer {
public:
    Task<> initialize() override {
        const Completer<> done;
        done.fail(Error(u"此设备没有可在窗口内播放视频的组件"_s));
        return done.task();
    }
    void play() override {}
    void pause() override {}
    [[nodiscard]] bool isPlaying() const override { return false; }
    [[nodiscard]] double aspectRatio() const override { return 1; }
    [[nodiscard]] QWidget* view() override { return nullptr; }
};

} // namespace

std::unique_ptr<VideoPlayer> createPlatformVideoPlayer(VideoPlayer::Source) {
    return std::make_unique<UnavailableVideoPlayer>();
}

} // namespace quorvia
